// What each version brought, shipped with the application and readable offline.
import { VERSION_APPLICATION } from './identity';

export type CategorieChangement = 'Nouveautés' | 'Améliorations' | 'Corrections';

export interface Changement {
  categorie: CategorieChangement;
  texte: string;
}

export interface VersionJournal {
  version: string;
  /** JJ/MM/AAAA */
  date: string;
  resume: string;
  changements: readonly Changement[];
}

export interface JournalNouveautes {
  garantie: string;
  versions: readonly VersionJournal[];
}

export const CATEGORIES_CHANGEMENT: readonly CategorieChangement[] = ['Nouveautés', 'Améliorations', 'Corrections'];

const ESPACES =
  "Gouvernance, Zones & Attestations, Doléances Citoyennes & Liaison Mairie, Projets d'Infrastructure & Chantiers, Hygiène Publique, Eau & Salubrité, Budget Participatif & Caisse Comité";

export const JOURNAL_NOUVEAUTES: JournalNouveautes = {
  garantie: 'Installer une nouvelle version conserve tous vos dossiers, vos comptes, vos documents et vos réglages sur cet appareil.',
  versions: [
    {
      version: '2.1.0',
      date: '02/12/2026',
      resume: `Version complète prête à travailler sans connexion Internet avec vos 5 espaces métier (${ESPACES}).`,
      changements: [
        { categorie: 'Nouveautés', texte: `Vos 5 espaces de travail sont prêts dès l'ouverture : ${ESPACES}.` },
        {
          categorie: 'Nouveautés',
          texte:
            'Aperçu sur feuille A4, impression directe et enregistrement en document PDF propre pour vos fiches, vos tableaux, vos certificats et vos bilans.',
        },
        {
          categorie: 'Nouveautés',
          texte:
            'Nouvel écran Mises à jour et Nouveautés pour vérifier en un clic si une amélioration officielle est disponible, sans jamais perdre vos données.',
        },
        {
          categorie: 'Améliorations',
          texte:
            'Formulaires rapides sur téléphone (deux ou trois cases côte à côte), montants clairs avec espaces de milliers et mode sombre conservé même après verrouillage.',
        },
        {
          categorie: 'Corrections',
          texte:
            "Le bouton Retour du téléphone ferme proprement la fenêtre ouverte sans jamais vous faire sortir brusquement de l'application.",
        },
      ],
    },
  ],
};

export type FiltreJournal = 'Tout' | CategorieChangement;

export interface BlocJournal extends VersionJournal {
  actuelle: boolean;
}

/** The entries as shown: the first one carries the running version; entries with nothing in the filter are left out. */
export function blocsJournal(
  filtre: FiltreJournal,
  journal: JournalNouveautes = JOURNAL_NOUVEAUTES,
  version = VERSION_APPLICATION,
): BlocJournal[] {
  return journal.versions
    .map((v, i) => ({
      ...v,
      version: i === 0 ? version : v.version,
      actuelle: i === 0,
      changements: v.changements.filter((c) => filtre === 'Tout' || c.categorie === filtre),
    }))
    .filter((b) => b.changements.length > 0);
}

export const libellePoints = (n: number): string => `${n} point${n > 1 ? 's' : ''}`;
