// Saving and deleting module records: the record, its deletion marker and its audit entry are
// written in one transaction, or nothing is.
import { ajouterEntreeJournal } from './journal';
import { nouvelUuid } from './aleatoire';
import { base, CLE_TOMBSTONES, verifierTableModule } from './base';
import { exigerEcriture, exigerSuppression } from './droits';
import type { Acteur, Fiche, Tombstone, ValeursFiche } from './fiche';
import { opsVues } from './lignee';
import { fusionnerListesTombstones, lireListeTombstones, retirerTombstone } from './tombstones';
import { texteDonne, versionFiche, versionSuivante } from './versionFiche';

/** What a save based on a version found: written, or the stored record moved since that version. */
export type IssueEnregistrement =
  | { ok: true; fiche: Fiche }
  /** Nothing written: `stocke` is the record as it is stored now, null when it was deleted since. */
  | { ok: false; conflit: true; stocke: Fiche | null };

/** A deletion based on the versions seen: what was deleted, and the records that moved since. */
export interface IssueSuppression {
  nb: number;
  /** The records left in place because they changed after they were seen, as stored now. */
  conflits: Fiche[];
}

/** The version a record was seen at, for a deletion. */
export interface FicheVue {
  id: string;
  version: number;
  /** The op_uuid of that version, when the record had one. */
  op_uuid?: string;
}

/**
 * The stored record is no longer the one an edit started from: another version, or the same
 * number written by another operation (two devices each wrote their own version 2). Records
 * from before op_uuids, and callers that do not know it, are checked on the number alone.
 */
function aBouge(stocke: Fiche, version: number, op: string | undefined): boolean {
  if (versionFiche(stocke) !== version) return true;
  const stockee = texteDonne(stocke.op_uuid);
  return op !== undefined && stockee !== undefined && stockee !== op;
}

/**
 * Saves an edit made from the version `versionBase` of the record (0 for a new record), written
 * by the operation `opBase` when known. When the stored record is another version (a pulled
 * change, a packet, another window saved it since), nothing is written and the stored record
 * comes back for a person to compare; the check and the write share one transaction. A record
 * deleted since is not brought back behind the deletion's back: that too is a conflict, with
 * nothing stored. Otherwise as `enregistrerFiche`.
 */
export async function enregistrerFicheSurVersion(
  table: string,
  partiel: ValeursFiche,
  versionBase: number,
  acteur: Acteur,
  formation = false,
  opBase?: string,
): Promise<IssueEnregistrement> {
  verifierTableModule(table);
  exigerEcriture(acteur);
  return ecrireFiche(table, partiel, acteur.identifiant, formation, {
    version: versionBase,
    op: versionBase > 0 ? texteDonne(opBase) : undefined,
  });
}

/**
 * Creates or updates one record over whatever is stored, without a version check: for new
 * records and for callers that hold no earlier copy (an edit made from a record read earlier
 * goes through `enregistrerFicheSurVersion`). The new version is the stored record overlaid
 * by the caller's properties, overlaid by the envelope. A save carrying the `op_uuid` already
 * stored for that `id` is a replay: the stored record comes back and nothing changes. Outside
 * training mode the record's deletion marker is dropped and a `CREATION` or `MODIFICATION`
 * entry is appended. A failing write or append leaves everything as it was and rejects with
 * the error.
 */
export async function enregistrerFiche(table: string, partiel: ValeursFiche, acteur: Acteur, formation = false): Promise<Fiche> {
  verifierTableModule(table);
  exigerEcriture(acteur);
  return ecrite(await ecrireFiche(table, partiel, acteur.identifiant, formation, null));
}

function ecrite(issue: IssueEnregistrement): Fiche {
  // Without a base version there is nothing to conflict with.
  if (!issue.ok) throw new Error('conflit inattendu');
  return issue.fiche;
}

/**
 * A collaborator's change taken from the owner's Wi-Fi server, which checked the sender's role
 * before accepting it: saved like any other change, journalled under the sender's identifier.
 */
export async function appliquerFicheTiree(table: string, fiche: ValeursFiche, utilisateur: string): Promise<Fiche> {
  verifierTableModule(table);
  return ecrite(await ecrireFiche(table, fiche, utilisateur, false, null));
}

async function ecrireFiche(
  table: string,
  partiel: ValeursFiche,
  utilisateur: string,
  formation: boolean,
  depart: { version: number; op: string | undefined } | null,
): Promise<IssueEnregistrement> {
  const db = base();
  const store = db.tableModule(table);
  const maintenant = new Date().toISOString();
  const id = texteDonne(partiel.id) ?? nouvelUuid();
  const opUuid = texteDonne(partiel.op_uuid) ?? nouvelUuid();
  return db.transaction('rw', [store, db.journal, db.meta], async () => {
    const stocke = await store.get(id);
    if (stocke && stocke.op_uuid === opUuid) return { ok: true, fiche: stocke };
    if (stocke && depart !== null && aBouge(stocke, depart.version, depart.op)) return { ok: false, conflit: true, stocke };
    if (!stocke && depart !== null && depart.version > 0) return { ok: false, conflit: true, stocke: null };
    const liste = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    const marque = stocke ? undefined : liste.find((t) => t.table === table && t.id === id);
    const fiche = versionSuivante(stocke, partiel, id, opUuid, maintenant, formation, marque);
    const version = fiche.version_enregistrement;
    await store.put(fiche);
    if (!formation) {
      const reste = retirerTombstone(liste, table, id);
      if (reste !== liste) await db.meta.put({ cle: CLE_TOMBSTONES, valeur: reste });
      await ajouterEntreeJournal(utilisateur, stocke ? 'MODIFICATION' : 'CREATION', `${table}:${id}`, `version=${version}`);
    }
    return { ok: true, fiche };
  });
}

/**
 * Deletes records of one module store (unknown ids are ignored), leaves one deletion marker per
 * id and one `SUPPRESSION_GROUPEE` entry for the batch. Returns the number of ids given.
 */
export async function supprimerFiches(table: string, ids: readonly string[], acteur: Acteur): Promise<number> {
  verifierTableModule(table);
  if (ids.length === 0) return 0;
  exigerSuppression(acteur);
  return effacerFiches(table, ids, acteur.identifiant);
}

/**
 * Deletes the records as they were seen: a record stored at another version than the one seen
 * stays in place and comes back in `conflits`; the others are deleted as `supprimerFiches`
 * does (records already gone are ignored). The check and the deletion share one transaction.
 */
export async function supprimerFichesVues(table: string, vues: readonly FicheVue[], acteur: Acteur): Promise<IssueSuppression> {
  verifierTableModule(table);
  if (vues.length === 0) return { nb: 0, conflits: [] };
  exigerSuppression(acteur);
  const db = base();
  const store = db.tableModule(table);
  return db.transaction('rw', [store, db.journal, db.meta], async () => {
    const stockes = await store.bulkGet(vues.map((v) => String(v.id)));
    const conflits: Fiche[] = [];
    const ids: string[] = [];
    vues.forEach((v, i) => {
      const stocke = stockes[i];
      if (stocke && aBouge(stocke, v.version, texteDonne(v.op_uuid))) conflits.push(stocke);
      else ids.push(String(v.id));
    });
    const nb = ids.length > 0 ? await effacerFiches(table, ids, acteur.identifiant) : 0;
    return { nb, conflits };
  });
}

/** A collaborator's deletion taken from the owner's Wi-Fi server, which checked the sender's role. */
export async function supprimerFicheTiree(table: string, id: string, utilisateur: string): Promise<void> {
  verifierTableModule(table);
  await effacerFiches(table, [id], utilisateur);
}

async function effacerFiches(table: string, ids: readonly string[], utilisateur: string): Promise<number> {
  const db = base();
  const store = db.tableModule(table);
  const liste = ids.map((id) => String(id));
  return db.transaction('rw', [store, db.journal, db.meta], async () => {
    const maintenant = new Date().toISOString();
    // Each marker says which versions this side had seen, so that another installation deletes
    // only a copy that had not changed since.
    const stockes = await store.bulkGet(liste);
    await store.bulkDelete(liste);
    const marques: Tombstone[] = liste.map((id, i) => ({
      table,
      id,
      deleted_at: maintenant,
      deleted_by: utilisateur,
      ops_vues: opsVues(stockes[i]),
    }));
    const existants = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    await db.meta.put({ cle: CLE_TOMBSTONES, valeur: fusionnerListesTombstones(existants, marques) });
    await ajouterEntreeJournal(utilisateur, 'SUPPRESSION_GROUPEE', table, `nb=${liste.length}`);
    return liste.length;
  });
}
