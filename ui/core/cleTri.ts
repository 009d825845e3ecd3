// The sortable key each stored module record carries for its list's default order: the date of
// the default sort column as AAAA-MM-JJ (JJ/MM/AAAA text does not sort by date). It is indexed
// with `modifie_le`, so the first rows of a list can be read before the whole store.
import { moduleParTable, type DescripteurModule } from './catalogue';
import { francaisVersIso } from './dates';
import type { ValeursFiche } from './fiche';

/** The stored field holding the key: the database adds it on writes and takes it off on reads. */
export const CHAMP_CLE_TRI = 'cle_tri';
/** The index over the key, then the last change (the list's order among records of the same date). */
export const INDEX_CLE_TRI = `[${CHAMP_CLE_TRI}+modifie_le]`;

/** Whether the module's default sort is on a date column, the only kind this key serves. */
export function triDefautSurDate(module: Pick<DescripteurModule, 'triDefaut' | 'champs'>): boolean {
  return module.champs.find((c) => c.cle === module.triDefaut.colonne)?.type === 'date';
}

/** The key of a record: the default sort column's date as the list compares it. */
export function cleTri(module: DescripteurModule, fiche: ValeursFiche): string {
  const v = fiche[module.triDefaut.colonne];
  return francaisVersIso(v === undefined || v === null ? '' : String(v));
}

/**
 * Copies of records about to be written into a store, each with its key (the records as given
 * for a store other than a module's, or a module whose default sort is not on a date).
 */
export function avecCleTri<T>(table: string, fiches: readonly T[]): T[] {
  const module = moduleParTable(table);
  if (!module || !triDefautSurDate(module)) return fiches as T[];
  return fiches.map((f) => (f !== null && typeof f === 'object' ? { ...f, [CHAMP_CLE_TRI]: cleTri(module, f as ValeursFiche) } : f));
}

/** A record read from a store, without its key (which only the store's index needs). */
export function sansCleTri<T>(fiche: T): T {
  if (fiche !== null && typeof fiche === 'object' && CHAMP_CLE_TRI in fiche) delete (fiche as Record<string, unknown>)[CHAMP_CLE_TRI];
  return fiche;
}
