// The module screen's save and delete entries: local operations on the owner's device (or in
// training mode), changes sent to the owner's device through a remote-mutation function on a
// collaborator's browser.
import { nouvelUuid } from './aleatoire';
import { appliquerCalculs, type DescripteurModule } from './catalogue';
import { MESSAGE_ECRITURE_REFUSEE, MESSAGE_SUPPRESSION_REFUSEE, peut } from './droits';
import type { Conflit } from './conflitsEnAttente';
import { garderConflitsEnregistrement } from './conflitsEnregistrementGardes';
import { enregistrerFicheSurVersion, supprimerFichesVues, type FicheVue } from './enregistrements';
import type { Acteur, Fiche, ValeursFiche } from './fiche';
import { verifierFormulaire } from './formulaire';
import { marqueFiche, versionFiche } from './versionFiche';

export type Mutation =
  | { type: 'upsert'; table: string; record: Fiche; base_version: number; base_op_uuid?: string }
  /** The version (and its op_uuid) the deletion was made on, when the record had one. */
  | { type: 'delete'; table: string; id: string; base_version?: number; base_op_uuid?: string };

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
  /** Records left in place because they changed after they were seen; they wait in the conflict dialog. */
  conflits?: number;
  message?: string;
  horsLigne?: boolean;
  erreur?: unknown;
}

export const MESSAGE_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
export const MESSAGE_FICHE_SUPPRIMEE =
  'Conflit détecté : la fiche a été supprimée entre-temps. Choisissez dans la fenêtre de résolution de la recréer avec vos valeurs ou de la laisser supprimée.';
export const MESSAGE_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';
export const MESSAGE_REFUS_MAITRE = "Enregistrement refusé par l'appareil maître.";
export const MESSAGE_SUPPRESSION_REFUS_MAITRE = "Suppression refusée par l'appareil maître.";
export const MESSAGE_NON_APPLIQUE = 'Enregistrement non appliqué.';
export const MESSAGE_MODIFICATIONS = 'Modifications enregistrées.';
export const MESSAGE_CREATION = 'Enregistrement créé avec succès.';

export interface OptionsEnregistrement {
  table: string;
  fiche: ValeursFiche;
  /**
   * Version of the record the edit started from; 0 or absent for a new one. When the stored
   * record is at another version, nothing is written and a conflict goes to the dialog.
   */
  versionBase?: number;
  /**
   * The op_uuid of that version, when known: two devices may each write a version with the
   * same number, and the owner's device tells them apart by it.
   */
  opBase?: string;
  acteur: Acteur;
  formation?: boolean;
  /** Given on a collaborator's browser: sends the change to the owner's device. */
  envoyerMutation?: EnvoyerMutation;
}

const texteDonne = (v: unknown): string | undefined => (v === undefined || v === null || String(v) === '' ? undefined : String(v));

/** A base version as given: a whole number of at least 1, or 0 for a new record. */
const baseDonnee = (v: unknown): number => (typeof v === 'number' && Number.isSafeInteger(v) && v > 0 ? v : 0);

/**
 * The conflict of an edit made from `versionBase` while the stored record moved to `stocke`:
 * local is what the save would have written, the other side the stored record.
 */
export function conflitEnregistrement(table: string, fiche: ValeursFiche, versionBase: number, stocke: Fiche, formation: boolean): Conflit {
  const local: Fiche = {
    ...stocke,
    ...fiche,
    id: stocke.id,
    version_enregistrement: versionBase,
    est_formation: formation,
  };
  return { table, id: stocke.id, local, distant: stocke, source: 'enregistrement', vu: marqueFiche(stocke) };
}

/**
 * The conflict of an edit made from `versionBase` of a record deleted since: local is what the
 * save would have written, the other side the deletion.
 */
export function conflitFicheSupprimee(table: string, fiche: ValeursFiche, versionBase: number, formation: boolean): Conflit {
  const id = String(fiche.id);
  const local = { ...fiche, id, version_enregistrement: versionBase, est_formation: formation } as Fiche;
  return { table, id, local, distant: { id } as Fiche, source: 'enregistrement', vu: null, suppressionDistante: true };
}

/**
 * Saves one record (for the module screen, the CSV import, a batch); never rejects. On this device
 * the save carries its base version: when the record moved since, nothing is written and the
 * conflict dialog gets both versions.
 */
export async function enregistrerAvecConflit(options: OptionsEnregistrement): Promise<ResultatEnregistrement> {
  const { table, fiche, acteur, envoyerMutation } = options;
  const formation = options.formation ?? false;
  const versionBase = baseDonnee(options.versionBase);
  if (!peut(acteur, 'peutEcrire')) return { ok: false, message: MESSAGE_ECRITURE_REFUSEE };
  if (!envoyerMutation || formation) {
    try {
      const issue = await enregistrerFicheSurVersion(table, fiche, versionBase, acteur, formation, options.opBase);
      if (issue.ok) return { ok: true, fiche: issue.fiche };
      if (!issue.stocke) {
        await garderConflitsEnregistrement([conflitFicheSupprimee(table, fiche, versionBase, formation)]);
        return { ok: false, conflit: true, message: MESSAGE_FICHE_SUPPRIMEE };
      }
      await garderConflitsEnregistrement([conflitEnregistrement(table, fiche, versionBase, issue.stocke, formation)]);
      return { ok: false, conflit: true, message: MESSAGE_CONFLIT };
    } catch (erreur) {
      return { ok: false, message: MESSAGE_NON_APPLIQUE, erreur };
    }
  }
  const maintenant = new Date().toISOString();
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
    const opBase = versionBase > 0 ? texteDonne(options.opBase) : undefined;
    reponse = await envoyerMutation({
      type: 'upsert',
      table,
      record: locale,
      base_version: versionBase,
      ...(opBase ? { base_op_uuid: opBase } : {}),
    });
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
  /** The records to delete, each with the version it was seen at. */
  fiches: readonly FicheVue[];
  acteur: Acteur;
  formation?: boolean;
  envoyerMutation?: EnvoyerMutation;
}

/** The conflict of a deletion asked for a record that changed after it was seen. */
export function conflitSuppression(table: string, vue: FicheVue, stocke: Fiche): Conflit {
  const local = { id: stocke.id, version_enregistrement: vue.version } as Fiche;
  return { table, id: stocke.id, local, distant: stocke, source: 'enregistrement', vu: marqueFiche(stocke), suppression: true };
}

/** A record as the list showed it, for a deletion. */
export const ficheVue = (f: Fiche): FicheVue => ({
  id: String(f.id),
  version: versionFiche(f),
  ...(typeof f.op_uuid === 'string' && f.op_uuid !== '' ? { op_uuid: f.op_uuid } : {}),
});

/**
 * Deletes records; never rejects. On this device, a record that changed
 * after it was seen stays and goes to the conflict dialog (the others are deleted). Remotely,
 * one change per id in order; the first answer that is neither accepted nor offline stops the
 * loop (earlier ones stay done).
 */
export async function supprimerAvecConflit(options: OptionsSuppression): Promise<ResultatSuppression> {
  const { table, fiches, acteur, envoyerMutation } = options;
  if (!peut(acteur, 'peutSupprimer')) return { ok: false, nb: 0, message: MESSAGE_SUPPRESSION_REFUSEE };
  if (!envoyerMutation || options.formation) {
    try {
      const issue = await supprimerFichesVues(table, fiches, acteur);
      if (issue.conflits.length === 0) return { ok: true, nb: issue.nb };
      const vues = new Map(fiches.map((f) => [f.id, f]));
      await garderConflitsEnregistrement(issue.conflits.map((stocke) => conflitSuppression(table, vues.get(stocke.id)!, stocke)));
      return { ok: false, nb: issue.nb, conflits: issue.conflits.length, message: MESSAGE_CONFLIT };
    } catch (erreur) {
      return { ok: false, nb: 0, erreur };
    }
  }
  let nb = 0;
  let horsLigne = false;
  let message: string | undefined;
  for (const vue of fiches) {
    let reponse: ReponseMutation;
    try {
      const base = vue.version > 0 ? { base_version: vue.version, ...(vue.op_uuid ? { base_op_uuid: vue.op_uuid } : {}) } : {};
      reponse = await envoyerMutation({ type: 'delete', table, id: String(vue.id), ...base });
    } catch (erreur) {
      return { ok: false, nb, message: MESSAGE_SUPPRESSION_REFUS_MAITRE, erreur };
    }
    if (reponse.conflit) return { ok: false, nb, conflits: 1, message: reponse.message || MESSAGE_CONFLIT };
    if (!reponse.horsLigne && !reponse.ok) {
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
  const resultat = await enregistrerAvecConflit({
    table: module.table,
    fiche,
    versionBase: ficheEditee ? versionFiche(ficheEditee) : 0,
    opBase: typeof ficheEditee?.op_uuid === 'string' ? ficheEditee.op_uuid : undefined,
    acteur,
    formation: options.formation,
    envoyerMutation: options.envoyerMutation,
  });
  if (!resultat.ok) return { ...resultat, message: resultat.message || MESSAGE_NON_APPLIQUE };
  return { ...resultat, message: resultat.message || (ficheEditee ? MESSAGE_MODIFICATIONS : MESSAGE_CREATION) };
}
