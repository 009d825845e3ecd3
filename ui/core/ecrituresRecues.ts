// Writes that come from another installation: records and deletions received in a packet,
// and the version a person chose when both sides had changed a record. Each runs in one
// transaction so that a save made meanwhile on this device can never slip in between the
// read that decided and the write.
import { ajouterEntreeJournal } from './journal';
import { nouvelUuid } from './aleatoire';
import { base, CLE_TOMBSTONES, tablesModules, verifierTableModule } from './base';
import { exigerEcriture } from './droits';
import type { Acteur, Fiche, Tombstone } from './fiche';
import { fusionnerListesTombstones, lireListeTombstones, retirerTombstone } from './tombstones';

/** The stored version as a whole number; 1 when missing or not a number of at least 1. */
export function versionFiche(fiche: Pick<Fiche, 'version_enregistrement'> | undefined): number {
  const v = Number(fiche?.version_enregistrement);
  return Number.isFinite(v) && v >= 1 ? Math.trunc(v) : 1;
}

/** What `choisir` picked from the store's records: the records to write, and what to tell the caller. */
export interface ChoixEcriture<R> {
  aEcrire: readonly Fiche[];
  resultat: R;
}

/**
 * Reads every record of a module store, lets `choisir` pick the incoming records to write,
 * and writes them exactly as they are (their own id, op_uuid, version and dates) in the same
 * transaction, dropping the deletion markers of the records written: a record that comes back
 * is no longer deleted. No audit entry is written per record.
 */
export async function integrerFichesRecues<R>(
  table: string,
  choisir: (locales: readonly Fiche[]) => ChoixEcriture<R>,
): Promise<R> {
  verifierTableModule(table);
  const db = base();
  const store = db.tableModule(table);
  return db.transaction('rw', [store, db.meta], async () => {
    const { aEcrire, resultat } = choisir(await store.toArray());
    if (aEcrire.length === 0) return resultat;
    await store.bulkPut(aEcrire as Fiche[]);
    const liste = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    if (liste.some((t) => t.table === table)) {
      const ecrits = new Set(aEcrire.map((f) => f.id));
      const reste = liste.filter((t) => !(t.table === table && ecrits.has(t.id)));
      if (reste.length !== liste.length) await db.meta.put({ cle: CLE_TOMBSTONES, valeur: reste });
    }
    return resultat;
  });
}

export const ACTION_SYNC_TOMBSTONES = 'SYNC_TOMBSTONES';
export const CIBLE_SYNC_LOCALE = 'sync_locale';

/**
 * Applies deletions received from another installation: every record of a module store named
 * by a marker is deleted, whatever its version or dates; then all the markers, those naming
 * nothing here included, are merged into the local list (last 2000 kept), and when something
 * was deleted one `SYNC_TOMBSTONES` entry is appended. All of it or nothing. Returns the
 * number of records deleted.
 */
export async function appliquerTombstonesRecus(entrants: readonly Tombstone[], identifiant: string): Promise<number> {
  const db = base();
  const tables = tablesModules();
  const parTable = new Map<string, string[]>();
  for (const t of entrants) {
    if (t.id === '' || !tables.includes(t.table)) continue;
    const ids = parTable.get(t.table) ?? [];
    ids.push(t.id);
    parTable.set(t.table, ids);
  }
  const stores = tables.map((t) => db.tableModule(t));
  return db.transaction('rw', [...stores, db.meta, db.journal], async () => {
    let supprimes = 0;
    for (const [table, ids] of parTable) {
      const store = db.tableModule(table);
      const presents = (await store.bulkGet(ids)).filter((f): f is Fiche => f !== undefined).map((f) => f.id);
      const uniques = [...new Set(presents)];
      await store.bulkDelete(uniques);
      supprimes += uniques.length;
    }
    const existants = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    await db.meta.put({ cle: CLE_TOMBSTONES, valeur: fusionnerListesTombstones(existants, entrants) });
    if (supprimes > 0) await ajouterEntreeJournal(identifiant, ACTION_SYNC_TOMBSTONES, CIBLE_SYNC_LOCALE, `nb=${supprimes}`);
    return supprimes;
  });
}

/**
 * Writes the version a person chose between two conflicting ones: at `version` (never below
 * the stored version + 1), with a new op_uuid and `modifie_le` now, its deletion marker
 * dropped, and the audit entry `action` with target table:id and details "version=".
 */
export async function enregistrerVersionArbitree(
  table: string,
  choisie: Fiche,
  version: number,
  action: string,
  acteur: Acteur,
): Promise<Fiche> {
  verifierTableModule(table);
  exigerEcriture(acteur);
  const db = base();
  const store = db.tableModule(table);
  return db.transaction('rw', [store, db.meta, db.journal], async () => {
    const stocke = await store.get(choisie.id);
    const finale = stocke ? Math.max(version, versionFiche(stocke) + 1) : version;
    const fiche: Fiche = {
      ...choisie,
      version_enregistrement: finale,
      op_uuid: nouvelUuid(),
      modifie_le: new Date().toISOString(),
    };
    await store.put(fiche);
    const liste = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    const reste = retirerTombstone(liste, table, fiche.id);
    if (reste !== liste) await db.meta.put({ cle: CLE_TOMBSTONES, valeur: reste });
    await ajouterEntreeJournal(acteur.identifiant, action, `${table}:${fiche.id}`, `version=${finale}`);
    return fiche;
  });
}
