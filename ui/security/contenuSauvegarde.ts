// What a backup holds (the identity and every record of every module table) and how a
// decrypted backup replaces them: all tables, the identity and the audit entry in one
// transaction, so that a restore failing half-way leaves the database as it was.
import { base, CLE_STRUCTURE, tablesModules } from '../core/base';
import type { Fiche } from '../core/fiche';
import { estVersionValide } from '../core/versionFiche';
import { IDENTIFIANT_APPLICATION } from '../core/identity';
import { ajouterEntreeJournal } from '../core/journal';
import { structureAvecDefauts, type Structure } from '../core/structure';

export const ACTION_RESTAURATION = 'RESTAURATION_SAUVEGARDE';
export const CIBLE_RESTAURATION = 'base_locale';

export interface ContenuSauvegarde {
  application: string;
  exporte_le: string;
  structure: Structure;
  [table: string]: unknown;
}

export interface BilanRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  structure?: Structure;
}

/** Every record of every module table, read in one transaction, with the identity given. */
export async function construireContenuSauvegarde(structure: Structure, maintenant: Date = new Date()): Promise<ContenuSauvegarde> {
  const db = base();
  const tables = tablesModules();
  const lignes = await db.transaction('r', tables, () => Promise.all(tables.map((t) => db.tableModule(t).toArray())));
  const contenu: ContenuSauvegarde = { application: IDENTIFIANT_APPLICATION, exporte_le: maintenant.toISOString(), structure };
  tables.forEach((t, i) => {
    contenu[t] = lignes[i];
  });
  return contenu;
}

/** A record with a text id and, when it has one, a version that can still grow (a safe whole number of at least 1). */
function ficheStockable(v: unknown): v is Fiche {
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return false;
  const f = v as { id?: unknown; version_enregistrement?: unknown };
  return typeof f.id === 'string' && f.id !== '' && (f.version_enregistrement === undefined || estVersionValide(f.version_enregistrement));
}

/**
 * Replaces, in catalogue order, each module table whose key holds an array (records written as
 * stored), then the identity when the backup has one, then appends the audit entry. Any
 * failure rolls everything back and is thrown.
 */
export async function restaurerSauvegarde(clair: unknown, identifiant: string): Promise<BilanRestauration> {
  if (typeof clair !== 'object' || clair === null || Array.isArray(clair)) throw new Error('contenu invalide');
  const contenu = clair as Record<string, unknown>;
  const db = base();
  const tables = tablesModules();
  const brute = contenu.structure;
  const structure = typeof brute === 'object' && brute !== null && !Array.isArray(brute) ? structureAvecDefauts(brute) : undefined;
  return db.transaction('rw', [...tables, db.parametres, db.journal], async () => {
    let tablesRestaurees = 0;
    let lignesRestaurees = 0;
    for (const t of tables) {
      const fiches = contenu[t];
      if (!Array.isArray(fiches)) continue;
      const store = db.tableModule(t);
      await store.clear();
      for (const f of fiches) if (!ficheStockable(f)) throw new Error(`fiche sans identifiant dans ${t}`);
      await store.bulkPut(fiches as Fiche[]);
      tablesRestaurees += 1;
      lignesRestaurees += fiches.length;
    }
    if (structure) await db.parametres.put({ cle: CLE_STRUCTURE, valeur: brute });
    await ajouterEntreeJournal(identifiant, ACTION_RESTAURATION, CIBLE_RESTAURATION, `tables=${tablesRestaurees};lignes=${lignesRestaurees}`);
    return { tablesRestaurees, lignesRestaurees, structure };
  });
}
