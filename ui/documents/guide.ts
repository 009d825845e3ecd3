// The printable offline user guide: three general sections, then one per module.
import { CATALOGUE, type DescripteurModule } from '../core/catalogue';
import { aujourdhui } from '../core/dates';
import { NOM_APPLICATION, VERSION_APPLICATION } from '../core/identity';
import type { Structure } from '../core/structure';
import type { DescriptionDocument, Orientation, SectionDocument } from './description';

export const REFERENCE_GUIDE = 'AIDE-CVR';
export const NOM_FICHIER_GUIDE = 'Guide-Aide-cvr.pdf';

/** The guide viewer's status: the host's own text, else these (no orientation added). */
export const MESSAGES_GUIDE = {
  export: (ok: boolean, messageHote: string): string => messageHote || (ok ? 'Guide PDF enregistré.' : "Échec de l'export PDF."),
  impression: (ok: boolean, messageHote: string): string => messageHote || (ok ? 'Impression prête.' : 'Impression impossible.'),
};

const SECTIONS_GENERALES: readonly SectionDocument[] = [
  {
    titre: 'Travail 100 % hors ligne et données sur votre appareil',
    encadre: 'simple' as const,
    paragraphes: [
      `Toutes vos données dans ${NOM_APPLICATION} sont enregistrées directement sur votre téléphone ou votre ordinateur.`,
      "Aucune connexion Internet n'est demandée pour saisir vos fiches, rechercher, filtrer, calculer, imprimer ou enregistrer vos documents PDF et CSV.",
    ],
  },
  {
    titre: 'Mises à jour ponctuelles sans perte de données',
    encadre: 'simple' as const,
    paragraphes: [
      'Aucune mise à jour ne se lance toute seule en arrière-plan. Ouvrez « Mises à jour & Nouveautés » quand vous le souhaitez pour lire le journal des améliorations en français clair ou vérifier si une nouvelle version certifiée est disponible.',
      'Avant chaque mise à jour, une sauvegarde locale automatique protège vos dossiers.',
    ],
  },
  {
    titre: 'Sauvegardes chiffrées et verrouillage par code PIN',
    encadre: 'simple' as const,
    paragraphes: [
      'Dans Paramètres, exportez régulièrement une sauvegarde chiffrée protégée par votre phrase secrète. Verrouillez votre session en un geste avec le bouton cadenas en haut à droite.',
    ],
  },
].map((s, i) => ({ ...s, titre: `${i + 1}. ${s.titre}` }));

function sectionModule(m: DescripteurModule): SectionDocument {
  return {
    titre: `Module : ${m.nom} (${m.objetCentral})`,
    paragraphes: [
      `Document officiel associé : ${m.documents[0]?.nom ?? 'Pièce A4'}.`,
      `Champs principaux : ${m.champs
        .slice(0, 6)
        .map((c) => c.libelle)
        .join(', ')}.`,
    ],
    points: [
      'Appuyez sur « + » pour créer un nouvel enregistrement.',
      'Ouvrez une ligne pour consulter la fiche complète, partager sur WhatsApp, afficher « Aperçu & PDF A4 » ou « Imprimer ».',
      'Utilisez « Fiche vierge » en tête de liste pour imprimer un relevé papier de terrain.',
    ],
  };
}

export function composerGuide(
  orientation: Orientation,
  structure: Structure,
  modules: readonly DescripteurModule[] = CATALOGUE,
  maintenant: Date = new Date(),
): DescriptionDocument {
  return {
    titre: `Guide d'utilisation hors ligne — ${NOM_APPLICATION}`,
    sousTitre: `Manuel pratique pas-à-pas · Version ${VERSION_APPLICATION}`,
    reference: REFERENCE_GUIDE,
    dateDocument: aujourdhui(maintenant),
    structure,
    orientation,
    typeDocument: 'fiche',
    entetes: [],
    lignes: [],
    sections: [...SECTIONS_GENERALES, ...modules.map(sectionModule)],
    signable: false,
  };
}
