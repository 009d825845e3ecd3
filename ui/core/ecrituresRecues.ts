// Writes that come from another installation: records and deletions received in a packet,
// and the version a person chose when both sides had changed a record. Each runs in one
// transaction so that a save made meanwhile on this device can never slip in between the
// read that decided and the write.
import { ajouterEntreeJournal } from './journal';
import { nouvelUuid } from './aleatoire';
import { base, CLE_TOMBSTONES, tablesModules, verifierTableModule } from './base';
import { exigerEcriture } from './droits';
import type { Conflit } from './conflitsEnAttente';
import type { Acteur, Fiche, Tombstone } from './fiche';
import { joindreLignees, ligneeReunie, opsVuesMarque } from './lignee';
import { fusionnerListesTombstones, lireListeTombstones, retirerTombstone } from './tombstones';
import { marqueFiche, memeMarque, versionFiche, type MarqueFiche } from './versionFiche';

export { versionFiche };

/** What `choisir` picked from the store's records: the records to write, and what to tell the caller. */
export interface ChoixEcriture<R> {
  aEcrire: readonly Fiche[];
  resultat: R;
}

/** The smallest and largest of some ids, in the order the database keeps its keys. */
function bornes(ids: readonly string[]): [string, string] {
  let de = ids[0];
  let a = ids[0];
  for (const id of ids) {
    if (id < de) de = id;
    if (id > a) a = id;
  }
  return [de, a];
}

/**
 * Reads the stored records whose ids lie between the smallest and the largest given id (so
 * every one of the given ids that is held here, in one read: a caller that gives neighbouring
 * ids reads little else), lets `choisir` pick the incoming records to write, and writes them exactly as they are (their own id, op_uuid,
 * version and dates) in the same transaction, dropping the deletion markers of the records
 * written: a record that comes back is no longer deleted. No audit entry is written per record.
 */
export async function integrerFichesRecues<R>(
  table: string,
  ids: readonly string[],
  choisir: (locales: readonly Fiche[], marques: ReadonlyMap<string, Tombstone>) => ChoixEcriture<R>,
): Promise<R> {
  verifierTableModule(table);
  const db = base();
  const store = db.tableModule(table);
  return db.transaction('rw', [store, db.meta], async () => {
    const locales =
      ids.length === 0
        ? []
        : await store
            .where(':id')
            .between(...bornes(ids), true, true)
            .toArray();
    const liste = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    const marques = new Map<string, Tombstone>();
    for (const t of liste) if (t.table === table) marques.set(t.id, t);
    const { aEcrire, resultat } = choisir(locales, marques);
    if (aEcrire.length === 0) return resultat;
    await store.bulkPut(aEcrire as Fiche[]);
    if (marques.size > 0) {
      const ecrits = new Set(aEcrire.map((f) => f.id));
      const reste = liste.filter((t) => !(t.table === table && ecrits.has(t.id)));
      if (reste.length !== liste.length) await db.meta.put({ cle: CLE_TOMBSTONES, valeur: reste });
    }
    return resultat;
  });
}

export const ACTION_SYNC_TOMBSTONES = 'SYNC_TOMBSTONES';
export const CIBLE_SYNC_LOCALE = 'sync_locale';

/** What the received deletions did: records deleted, and deletions set aside for a person. */
export interface BilanSuppressionsRecues {
  supprimes: number;
  conflits: Conflit[];
}

/**
 * The conflict a received deletion raises, or null when it applies: the marker says which
 * versions the deleting side had seen, and the local record is none of them (it was changed
 * here, or by someone else, after the copy that side deleted). A marker from an older version
 * says nothing and deletes as before.
 */
function conflitSuppression(table: string, marque: Tombstone, stocke: Fiche): Conflit | null {
  const vus = opsVuesMarque(marque);
  if (vus === undefined || vus.includes(String(stocke.op_uuid ?? ''))) return null;
  const distant = { id: stocke.id, version_enregistrement: versionFiche(stocke), op_uuid: '' } as Fiche;
  return { table, id: stocke.id, local: stocke, distant, source: 'paquet', vu: marqueFiche(stocke), suppressionDistante: true };
}

/**
 * Applies deletions received from another installation: a record of a module store named by a
 * marker is deleted when the deleting side had seen its current version (or the marker does not
 * say); otherwise the deletion becomes a conflict and its marker is not kept here, the record
 * being still alive. Then the other markers, those naming nothing here included, are merged
 * into the local list (last 2000 kept), and when something was deleted one `SYNC_TOMBSTONES`
 * entry is appended. All of it or nothing.
 */
export async function appliquerTombstonesRecus(entrants: readonly Tombstone[], identifiant: string): Promise<BilanSuppressionsRecues> {
  const db = base();
  const tables = tablesModules();
  const parTable = new Map<string, Map<string, Tombstone>>();
  for (const t of entrants) {
    if (t.id === '' || !tables.includes(t.table)) continue;
    const marques = parTable.get(t.table) ?? new Map<string, Tombstone>();
    marques.set(t.id, t);
    parTable.set(t.table, marques);
  }
  const stores = tables.map((t) => db.tableModule(t));
  return db.transaction('rw', [...stores, db.meta, db.journal], async () => {
    let supprimes = 0;
    const conflits: Conflit[] = [];
    for (const [table, marques] of parTable) {
      const store = db.tableModule(table);
      const aSupprimer: string[] = [];
      for (const stocke of await store.bulkGet([...marques.keys()])) {
        if (!stocke) continue;
        const conflit = conflitSuppression(table, marques.get(stocke.id)!, stocke);
        if (conflit) conflits.push(conflit);
        else aSupprimer.push(stocke.id);
      }
      await store.bulkDelete(aSupprimer);
      supprimes += aSupprimer.length;
    }
    const ecartes = new Set(conflits.map((c) => `${c.table}\u0000${c.id}`));
    const gardes = entrants.filter((t) => !ecartes.has(`${t.table}\u0000${t.id}`));
    const existants = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    await db.meta.put({ cle: CLE_TOMBSTONES, valeur: fusionnerListesTombstones(existants, gardes) });
    if (supprimes > 0) await ajouterEntreeJournal(identifiant, ACTION_SYNC_TOMBSTONES, CIBLE_SYNC_LOCALE, `nb=${supprimes}`);
    return { supprimes, conflits };
  });
}

/** What settling a conflict did: written (or deleted), or nothing because the record moved. */
export type IssueArbitrage =
  | { ok: true; fiche: Fiche | null }
  /** Nothing written: the stored record is no longer the one the conflict was recorded against. */
  | { ok: false; stocke: Fiche | null };

/**
 * Writes the version a person chose between two conflicting ones: at `version` (never below
 * the stored version + 1), with a new op_uuid and `modifie_le` now, its deletion marker
 * dropped, and the audit entry `action` with target table:id and details "version=". With
 * `choisie` null the choice was the deletion of the record: it is deleted as any deletion is.
 * When `attendu` is given (the stored record's mark when the conflict was recorded, null for
 * none) and the stored record no longer matches it, nothing is written and the stored record
 * comes back: the person has to compare again. The check and the write share one transaction.
 * `cotes` are the conflict's two records: the written record (or its deletion marker) carries
 * both histories with the stored record's, so that each side finds its own version among them
 * at the next exchange and takes the settled one. With nothing stored but a deletion marker,
 * the written record goes on from that marker's history, and keeping the deletion adds both
 * sides to the marker.
 */
export async function enregistrerVersionArbitree(
  table: string,
  id: string,
  choisie: Fiche | null,
  version: number,
  action: string,
  acteur: Acteur,
  attendu?: MarqueFiche | null,
  cotes: readonly Fiche[] = [],
): Promise<IssueArbitrage> {
  verifierTableModule(table);
  exigerEcriture(acteur);
  const db = base();
  const store = db.tableModule(table);
  return db.transaction('rw', [store, db.meta, db.journal], async () => {
    const stocke = await store.get(id);
    if (attendu !== undefined && !memeMarque(attendu, marqueFiche(stocke))) return { ok: false, stocke: stocke ?? null };
    const liste = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    const marqueIci = stocke ? undefined : liste.find((t) => t.table === table && t.id === id);
    if (choisie === null) {
      if (!stocke && marqueIci && cotes.length > 0) {
        // Keeping a deletion made here over a copy changed elsewhere: the marker now names that
        // copy too, so that it is not asked about again and the other side deletes it.
        const marque: Tombstone = { ...marqueIci, ops_vues: ligneeReunie([...cotes]) };
        await db.meta.put({ cle: CLE_TOMBSTONES, valeur: fusionnerListesTombstones(liste, [marque]) });
      }
      if (stocke) {
        await store.delete(id);
        const marque: Tombstone = {
          table,
          id,
          deleted_at: new Date().toISOString(),
          deleted_by: acteur.identifiant,
          ops_vues: ligneeReunie([...cotes, stocke]),
        };
        await db.meta.put({ cle: CLE_TOMBSTONES, valeur: fusionnerListesTombstones(liste, [marque]) });
        await ajouterEntreeJournal(acteur.identifiant, 'SUPPRESSION_GROUPEE', table, 'nb=1');
      }
      return { ok: true, fiche: null };
    }
    const finale = stocke ? Math.max(version, versionFiche(stocke) + 1) : version;
    const fiche: Fiche = {
      ...choisie,
      id,
      version_enregistrement: finale,
      op_uuid: nouvelUuid(),
      modifie_le: new Date().toISOString(),
      ops_anterieures: joindreLignees(marqueIci ? (opsVuesMarque(marqueIci) ?? []) : [], ligneeReunie([...cotes, choisie, stocke])),
    };
    await store.put(fiche);
    const reste = retirerTombstone(liste, table, fiche.id);
    if (reste !== liste) await db.meta.put({ cle: CLE_TOMBSTONES, valeur: reste });
    await ajouterEntreeJournal(acteur.identifiant, action, `${table}:${fiche.id}`, `version=${finale}`);
    return { ok: true, fiche };
  });
}
