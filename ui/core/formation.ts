// Training: the five questions of a module, the marking rules and the stored result of a
// learner. Pure: the database and the screens call into it.
import type { DescripteurModule } from './catalogue';
import { aujourdhui } from './dates';

export const QUESTIONS_PAR_MODULE = 5;
export const POINTS_PAR_BONNE_REPONSE = 4;
export const NOTE_MAX = QUESTIONS_PAR_MODULE * POINTS_PAR_BONNE_REPONSE;
export const SEUIL_REUSSITE = 14;
/** Product abbreviation carried by references and file names. */
export const ABREVIATION_PRODUIT = 'CVR';

export const MSG_REPONSES_INCOMPLETES = `Répondez à l'ensemble des ${QUESTIONS_PAR_MODULE} questions avant de valider votre évaluation.`;

export interface QuestionEvaluation {
  id: string;
  enonce: string;
  options: readonly [string, string, string];
  bonneIndex: number;
  explication: string;
}

export type EtatFormation = 'reussi' | 'en_cours';

export interface ResultatFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: EtatFormation;
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

/** Answers by question id: the index of the option ticked. */
export type ReponsesEvaluation = Readonly<Record<string, number | undefined>>;

/** Label of the first required field, else of the first field, else "Référence". */
function premierChamp(module: DescripteurModule): string {
  return (module.champs.find((c) => c.obligatoire) ?? module.champs[0])?.libelle ?? 'Référence';
}

function premierDocument(module: DescripteurModule): string {
  return module.documents[0]?.nom ?? `Document ${module.nom} A4`;
}

export function genererQuestions(module: DescripteurModule): QuestionEvaluation[] {
  const n = module.nom;
  const o = module.objetCentral;
  const f = premierChamp(module);
  const d = premierDocument(module);
  return [
    {
      id: 'q1',
      enonce: `Quel objet métier principal gère le module « ${n} » ?`,
      options: [o, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      bonneIndex: 0,
      explication: `Le module « ${n} » est dédié à la gestion complète de « ${o} » sur votre appareil.`,
    },
    {
      id: 'q2',
      enonce: `Lequel de ces champs appartient au formulaire du module « ${n} » ?`,
      options: ['Clé API distante', f, 'Mot de passe serveur'],
      bonneIndex: 1,
      explication: `Le champ « ${f} » fait partie des informations métier saisies dans ce module.`,
    },
    {
      id: 'q3',
      enonce: "Quel document officiel ce module permet-il d'éditer ?",
      options: ['Aucun document', d, 'Une page web externe'],
      bonneIndex: 1,
      explication: `Chaque fiche ou liste permet d'éditer, d'imprimer et d'enregistrer en PDF A4 « ${d} ».`,
    },
    {
      id: 'q4',
      enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      bonneIndex: 0,
      explication: "Le mode formation isole strictement vos essais afin de ne jamais mélanger l'entraînement et vos vraies opérations.",
    },
    {
      id: 'q5',
      enonce: "Comment utiliser l'application sur le terrain en cas de coupure de courant ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      bonneIndex: 1,
      explication: 'La Fiche vierge papier permet de noter les opérations sur le terrain puis de les reporter proprement sans doublon.',
    },
  ];
}

/**
 * The learner: the signed-in account's full name (its identifier when the name is empty), so
 * that two accounts with the same full name share their results.
 */
export const apprenantDe = (compte: { nom_complet?: string; identifiant: string }): string =>
  String(compte.nom_complet ?? '').trim() || compte.identifiant;

/** The stored result's key: the learner, "::" and the module id. */
export const cleResultat = (apprenant: string, moduleId: string): string => `${apprenant}::${moduleId}`;

const quatreDerniersChiffres = (ms: number): string => String(Math.trunc(ms)).slice(-4);

/** "CERT-CVR-MODULE1-3721": fixed at the first evaluation of the module. */
export const nouvelleReferenceCertificat = (moduleId: string, ms: number): string =>
  `CERT-${ABREVIATION_PRODUIT}-${moduleId.toUpperCase()}-${quatreDerniersChiffres(ms)}`;

/** The reference shown when a module has no stored one. */
export const referenceCertificatParDefaut = (moduleId: string): string => `CERT-${ABREVIATION_PRODUIT}-${moduleId.toUpperCase()}`;

/** "DIPL-CVR-4821": the diploma's reference is never stored, each opening makes a new one. */
export const nouvelleReferenceDiplome = (ms: number): string => `DIPL-${ABREVIATION_PRODUIT}-${quatreDerniersChiffres(ms)}`;

export const estReussi = (note: number | undefined): boolean => typeof note === 'number' && note >= SEUIL_REUSSITE;

export type BadgeFormation = { texte: 'À commencer' | 'Réussi' | 'À reprendre'; couleur: 'gris' | 'vert' | 'orange' };

export function badgeFormation(resultat: Pick<ResultatFormation, 'note'> | undefined): BadgeFormation {
  if (!resultat || typeof resultat.note !== 'number') return { texte: 'À commencer', couleur: 'gris' };
  return estReussi(resultat.note) ? { texte: 'Réussi', couleur: 'vert' } : { texte: 'À reprendre', couleur: 'orange' };
}

export type IssueCorrection =
  { ok: false; message: string } | { ok: true; message: string; note: number; bonnes: number; resultat: ResultatFormation };

/** A stored mark, when it is one of the marks an evaluation can give. */
function noteLue(v: unknown): number | undefined {
  return typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= NOTE_MAX ? v : undefined;
}

const texteLu = (v: unknown): string | undefined => (typeof v === 'string' && v.trim() !== '' ? v : undefined);

/** A stored result read defensively: what is not usable counts as absent. */
export function lireResultat(brut: unknown): ResultatFormation | undefined {
  if (!brut || typeof brut !== 'object') return undefined;
  const r = brut as Record<string, unknown>;
  const id = texteLu(r.id);
  const apprenant = texteLu(r.apprenant_id);
  const moduleId = texteLu(r.module_id);
  const note = noteLue(r.note);
  if (!id || !apprenant || !moduleId || note === undefined) return undefined;
  const resultat: ResultatFormation = {
    id,
    apprenant_id: apprenant,
    module_id: moduleId,
    etat: estReussi(note) ? 'reussi' : 'en_cours',
    note,
    reference: texteLu(r.reference) ?? referenceCertificatParDefaut(moduleId),
  };
  const reussite = texteLu(r.date_reussite);
  const delivrance = texteLu(r.date_delivrance);
  if (reussite) resultat.date_reussite = reussite;
  if (delivrance) resultat.date_delivrance = delivrance;
  return resultat;
}

/**
 * Marks one evaluation against the learner's previous result: the best mark is kept, the
 * reference stays the first one, the dates are those of the first pass. The message speaks of
 * this attempt's mark.
 */
export function noterEvaluation(
  module: DescripteurModule,
  apprenant: string,
  reponses: ReponsesEvaluation,
  precedent: ResultatFormation | undefined,
  maintenant: Date = new Date(),
): IssueCorrection {
  const questions = genererQuestions(module);
  const repondues = questions.filter((q) => {
    const r = reponses[q.id];
    return typeof r === 'number' && Number.isInteger(r) && r >= 0 && r < q.options.length;
  });
  if (repondues.length < QUESTIONS_PAR_MODULE) return { ok: false, message: MSG_REPONSES_INCOMPLETES };

  const bonnes = questions.filter((q) => reponses[q.id] === q.bonneIndex).length;
  const note = bonnes * POINTS_PAR_BONNE_REPONSE;
  const meilleure = Math.max(precedent?.note ?? 0, note);
  const resultat: ResultatFormation = {
    id: cleResultat(apprenant, module.id),
    apprenant_id: apprenant,
    module_id: module.id,
    etat: estReussi(meilleure) ? 'reussi' : 'en_cours',
    note: meilleure,
    reference: precedent?.reference ?? nouvelleReferenceCertificat(module.id, maintenant.getTime()),
  };
  const jour = aujourdhui(maintenant);
  const reussite = precedent?.date_reussite ?? (estReussi(meilleure) ? jour : undefined);
  const delivrance = precedent?.date_delivrance ?? (estReussi(meilleure) ? jour : undefined);
  if (reussite) resultat.date_reussite = reussite;
  if (delivrance) resultat.date_delivrance = delivrance;

  const message = estReussi(note)
    ? `Évaluation réussie pour « ${module.nom} » : ${note}/${NOTE_MAX} (${bonnes}/${QUESTIONS_PAR_MODULE} bonnes réponses). Certificat et corrigé officiels débloqués !`
    : `Note obtenue : ${note}/${NOTE_MAX} (${bonnes}/${QUESTIONS_PAR_MODULE}). Le seuil requis est de ${SEUIL_REUSSITE}/${NOTE_MAX} — relisez le sujet ou le guide et réessayez.`;
  return { ok: true, message, note, bonnes, resultat };
}
