// A training title (a module's certificate or the diploma): its data, its wording and its
// file name, shared by the viewer's certificate mode, the PDF and the print page.
import { NOM_APPLICATION, VERSION_APPLICATION } from '../core/identity';
import type { DescripteurModule } from '../core/catalogue';
import { aujourdhui } from '../core/dates';
import {
  NOTE_MAX,
  QUESTIONS_PAR_MODULE,
  SEUIL_REUSSITE,
  nouvelleReferenceDiplome,
  referenceCertificatParDefaut,
  type ResultatFormation,
} from '../core/formation';
import { structureParDefaut } from '../core/structure';
import { queDevant } from './elision';
import type { DescriptionDocument, Orientation } from './description';
import { EMETTEUR } from './emetteur';

export type TypeTitre = 'certificat' | 'diplome';

export interface TitreOfficiel {
  typeTitre: TypeTitre;
  apprenant: string;
  /** Certificate only. */
  moduleNom?: string;
  /** Certificate only. */
  note?: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
  orientation?: Orientation;
}

/** What the viewer adds to a description to draw it as a title. */
export interface ModeOfficielMavelo {
  apprenant: string;
  corpsTexte: string;
  dateReussite: string;
}

/** A module's certificate from the learner's stored result, in portrait. */
export function titreCertificat(
  module: DescripteurModule,
  apprenant: string,
  resultat: ResultatFormation | undefined,
  maintenant: Date = new Date(),
): TitreOfficiel {
  const jour = aujourdhui(maintenant);
  return {
    typeTitre: 'certificat',
    apprenant,
    moduleNom: module.nom,
    note: resultat?.note ?? 16,
    dateReussite: resultat?.date_reussite ?? jour,
    dateDelivrance: resultat?.date_delivrance ?? jour,
    reference: resultat?.reference ?? referenceCertificatParDefaut(module.id),
    orientation: 'portrait',
  };
}

/** The diploma, dated today, with a new reference at each opening. */
export function titreDiplome(apprenant: string, maintenant: Date = new Date()): TitreOfficiel {
  const jour = aujourdhui(maintenant);
  return {
    typeTitre: 'diplome',
    apprenant,
    dateReussite: jour,
    dateDelivrance: jour,
    reference: nouvelleReferenceDiplome(maintenant.getTime()),
    orientation: 'portrait',
  };
}

export const estDiplome = (t: Pick<TitreOfficiel, 'typeTitre'>): boolean => t.typeTitre === 'diplome';

export const intituleTitre = (t: Pick<TitreOfficiel, 'typeTitre'>): string =>
  estDiplome(t) ? 'DIPLÔME OFFICIEL MAVELO DE FIN DE FORMATION' : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';

export const orientationTitre = (t: Pick<TitreOfficiel, 'orientation'>): Orientation =>
  t.orientation === 'landscape' ? 'landscape' : 'portrait';

const noteSur20 = (t: TitreOfficiel): string => `${t.note ?? ''}/${NOTE_MAX}`;
const produitVersionne = `${NOM_APPLICATION} (v${VERSION_APPLICATION})`;

/** The wording under the learner's name in the viewer. */
export function corpsApercu(t: TitreOfficiel): string {
  return estDiplome(t)
    ? `${EMETTEUR.nom} certifie ${queDevant(t.apprenant)} a réussi l'intégralité des ${QUESTIONS_PAR_MODULE} modules de formation officielle à l'utilisation de ${NOM_APPLICATION}.`
    : `${EMETTEUR.nom} certifie ${queDevant(t.apprenant)} a réussi le module « ${t.moduleNom ?? ''} » de ${NOM_APPLICATION} avec la note vérifiée de ${noteSur20(t)}.`;
}

/** The wording of the PDF; the print page leaves out the threshold reminder. */
export function corpsOfficiel(t: TitreOfficiel, avecSeuil = true): string {
  if (estDiplome(t)) {
    return `${EMETTEUR.nom} certifie ${queDevant(t.apprenant)} a complété et réussi avec succès l'ensemble des ${QUESTIONS_PAR_MODULE} modules de la formation officielle à l'utilisation de l'application métier ${produitVersionne}.`;
  }
  const seuil = avecSeuil ? ` (seuil requis : ${SEUIL_REUSSITE}/${NOTE_MAX})` : '';
  return `${EMETTEUR.nom} certifie ${queDevant(t.apprenant)} a réussi avec succès le module « ${t.moduleNom ?? ''} » de la formation officielle à l'utilisation de ${NOM_APPLICATION}, avec la note vérifiée de ${noteSur20(t)}${seuil}.`;
}

/** The rows of the title's table: label, value. */
export function lignesTableauTitre(t: TitreOfficiel): [string, string][] {
  return [
    ['Application métier', produitVersionne],
    estDiplome(t)
      ? ['Parcours validé', `Intégralité des ${QUESTIONS_PAR_MODULE} modules métier`]
      : ['Module validé', `${t.moduleNom ?? ''} — Note ${noteSur20(t)}`],
    ['Date de réussite / Date de délivrance', `${t.dateReussite} / ${t.dateDelivrance}`],
  ];
}

export const nomFichierTitre = (t: TitreOfficiel): string =>
  `${estDiplome(t) ? 'Diplome' : 'Certificat'}-${EMETTEUR.nom}-${t.reference}.pdf`;

export const ligneFaitAEmetteur = (date: string): string => `Fait à ${EMETTEUR.lieu}, le ${date}`;
export const LIGNE_POUR_EMETTEUR = `POUR ${EMETTEUR.nom}`;
/** The preview's footer; the PDF's adds the issuer's number. */
export const PIED_APERCU_EMETTEUR = `${EMETTEUR.nom} — ${EMETTEUR.slogan}`;
export const LIGNE_PIED_EMETTEUR = `${PIED_APERCU_EMETTEUR} · ${EMETTEUR.numero}`;

export const modeOfficiel = (t: TitreOfficiel): ModeOfficielMavelo => ({
  apprenant: t.apprenant,
  corpsTexte: corpsApercu(t),
  dateReussite: t.dateReussite,
});

/**
 * The description the viewer shows for a title. It carries the issuer, never the user's
 * organisation: the structure is a neutral one named after the issuer.
 */
export function descriptionTitre(t: TitreOfficiel): DescriptionDocument {
  return {
    titre: intituleTitre(t),
    reference: t.reference,
    dateDocument: t.dateDelivrance,
    structure: {
      ...structureParDefaut(),
      nomOrganisme: EMETTEUR.nom,
      niveaux: [],
      mentionsDroite: '',
      villeSignature: EMETTEUR.lieu,
      signataireFonction: EMETTEUR.fonctionSignataire,
      signataireNom: EMETTEUR.nomSignataire,
    },
    orientation: orientationTitre(t),
    typeDocument: 'fiche',
    entetes: [],
    lignes: [],
    signable: true,
  };
}
