// The module screen's save and delete entries: local operations on the owner's device (or in
// training mode), changes sent to the owner's device through a remote-mutation function on a
// collaborator's browser.
import { nouvelUuid } from './aleatoire';
import { appliquerCalculs, type DescripteurModule } from './catalogue';
import { MESSAGE_ECRITURE_REFUSEE, MESSAGE_SUPPRESSION_REFUSEE, peut } from './droits';
import { enregistrerFiche, supprimerFiches } from './enregistrements';
import type { Acteur, Fiche, ValeursFiche } from './fiche';
import { verifierFormulaire } from './formulaire';

export type Mutation =
  | { type: 'upsert'; table: string; record: Fiche; base_version: number }
  | { type: 'delete'; table: string; id: string };

/** The answer of a remote mutation: accepted (`ok`), conflicting, or queued while offline. */
export interface ReponseMutation {
  ok: boolean;
  message?: string;
  conflit?: boolean;
  horsLigne?: boolean;
  record?: Fiche | null;
}

export interface OptionsEnvoi {
  /** More changes follow at once: the owner's fresh data need not be fetched after this one. */
  differerRafraichissement?: boolean;
}

export type EnvoyerMutation = (mutation: Mutation, options?: OptionsEnvoi) => Promise<ReponseMutation>;

export interface ResultatEnregistrement {
  ok: boolean;
  fiche?: Fiche;
  message?: string;
  conflit?: boolean;
  horsLigne?: boolean;
  /** Field key → message when the form's check failed. */
  erreurs?: Record<string, string>;
  /** The database's own error when a local write failed. */
  erreur?: unknown;
}

export interface ResultatSuppression {
  ok: boolean;
  nb: number;
  message?: string;
  horsLigne?: boolean;
  erreur?: unknown;
}

export const MESSAGE_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
export const MESSAGE_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';
export const MESSAGE_REFUS_MAITRE = "Enregistrement refusé par l'appareil maître.";
export const MESSAGE_SUPPRESSION_REFUS_MAITRE = "Suppression refusée par l'appareil maître.";
export const MESSAGE_NON_APPLIQUE = 'Enregistrement non appliqué.';
export const MESSAGE_MODIFICATIONS = 'Modifications enregistrées.';
export const MESSAGE_CREATION = 'Enregistrement créé avec succès.';

export interface OptionsEnregistrement {
  table: string;
  fiche: ValeursFiche;
  /** Version of the record being edited; 0 or absent for a new one. */
  versionBase?: number;
  acteur: Acteur;
  formation?: boolean;
  /** Given on a collaborator's browser: sends the change to the owner's device. */
  envoyerMutation?: EnvoyerMutation;
}

const texteDonne = (v: unknown): string | undefined =>
  v === undefined || v === null || String(v) === '' ? undefined : String(v);

/** Saves one record for the module screen and the CSV import; never rejects. */
export async function enregistrerDepuisEcran(options: OptionsEnregistrement): Promise<ResultatEnregistrement> {
  const { table, fiche, acteur, envoyerMutation } = options;
  const formation = options.formation ?? false;
  if (!peut(acteur, 'peutEcrire')) return { ok: false, message: MESSAGE_ECRITURE_REFUSEE };
  if (!envoyerMutation || formation) {
    try {
      return { ok: true, fiche: await enregistrerFiche(table, fiche, acteur, formation) };
    } catch (erreur) {
      return { ok: false, message: MESSAGE_NON_APPLIQUE, erreur };
    }
  }
  const maintenant = new Date().toISOString();
  const versionBase = Number(options.versionBase) || 0;
  const locale: Fiche = {
    est_exemple: false,
    ...fiche,
    id: texteDonne(fiche.id) ?? nouvelUuid(),
    op_uuid: texteDonne(fiche.op_uuid) ?? nouvelUuid(),
    version_enregistrement: versionBase + 1,
    cree_le: texteDonne(fiche.cree_le) ?? maintenant,
    modifie_le: maintenant,
    est_formation: false,
  };
  let reponse: ReponseMutation;
  try {
    reponse = await envoyerMutation({ type: 'upsert', table, record: locale, base_version: versionBase });
  } catch (erreur) {
    return { ok: false, message: MESSAGE_REFUS_MAITRE, erreur };
  }
  if (reponse.conflit) return { ok: false, conflit: true, message: reponse.message || MESSAGE_CONFLIT };
  if (reponse.horsLigne) return { ok: true, horsLigne: true, fiche: locale, message: reponse.message || MESSAGE_HORS_LIGNE };
  if (reponse.ok) return { ok: true, fiche: reponse.record ?? locale, message: reponse.message };
  return { ok: false, message: reponse.message || MESSAGE_REFUS_MAITRE };
}

export interface OptionsSuppression {
  table: string;
  ids: readonly string[];
  acteur: Acteur;
  formation?: boolean;
  envoyerMutation?: EnvoyerMutation;
}

/**
 * Deletes records for the module screen; never rejects. Remotely, one change per id in order;
 * the first answer that is neither accepted nor offline stops the loop (earlier ones stay done).
 */
export async function supprimerDepuisEcran(options: OptionsSuppression): Promise<ResultatSuppression> {
  const { table, ids, acteur, envoyerMutation } = options;
  if (!peut(acteur, 'peutSupprimer')) return { ok: false, nb: 0, message: MESSAGE_SUPPRESSION_REFUSEE };
  if (!envoyerMutation || options.formation) {
    try {
      return { ok: true, nb: await supprimerFiches(table, ids, acteur) };
    } catch (erreur) {
      return { ok: false, nb: 0, erreur };
    }
  }
  let nb = 0;
  let horsLigne = false;
  let message: string | undefined;
  for (const id of ids) {
    let reponse: ReponseMutation;
    try {
      reponse = await envoyerMutation({ type: 'delete', table, id: String(id) });
    } catch (erreur) {
      return { ok: false, nb, message: MESSAGE_SUPPRESSION_REFUS_MAITRE, erreur };
    }
    if (!reponse.horsLigne && (!reponse.ok || reponse.conflit)) {
      return { ok: false, nb, message: reponse.message || MESSAGE_SUPPRESSION_REFUS_MAITRE };
    }
    horsLigne ||= reponse.horsLigne === true;
    message = reponse.message ?? message;
    nb++;
  }
  return { ok: true, nb, horsLigne, message };
}

export interface OptionsFormulaire {
  module: DescripteurModule;
  valeurs: ValeursFiche;
  /** The record being edited; absent for a new record. */
  ficheEditee?: Fiche;
  acteur: Acteur;
  formation?: boolean;
  envoyerMutation?: EnvoyerMutation;
}

/**
 * A form's save: role check, field checks, then the save entry with the computed values marked
 * as real data (`est_exemple` false) and the edited record's id and version.
 */
export async function enregistrerFormulaire(options: OptionsFormulaire): Promise<ResultatEnregistrement> {
  const { module, valeurs, ficheEditee, acteur } = options;
  if (!peut(acteur, 'peutEcrire')) return { ok: false, message: MESSAGE_ECRITURE_REFUSEE };
  const erreurs = verifierFormulaire(module, valeurs);
  if (Object.keys(erreurs).length > 0) return { ok: false, erreurs };
  const fiche: ValeursFiche = { ...appliquerCalculs(module, valeurs), est_exemple: false };
  if (ficheEditee) fiche.id = ficheEditee.id;
  else delete fiche.id;
  delete fiche.op_uuid;
  const resultat = await enregistrerDepuisEcran({
    table: module.table,
    fiche,
    versionBase: ficheEditee ? Number(ficheEditee.version_enregistrement) || 0 : 0,
    acteur,
    formation: options.formation,
    envoyerMutation: options.envoyerMutation,
  });
  if (!resultat.ok) return { ...resultat, message: resultat.message || MESSAGE_NON_APPLIQUE };
  return { ...resultat, message: resultat.message || (ficheEditee ? MESSAGE_MODIFICATIONS : MESSAGE_CREATION) };
}
