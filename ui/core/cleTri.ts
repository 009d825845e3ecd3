// The key each stored module record carries for its list's default order (the newest date of
// the default sort column first, then the newest change): its index hands the first rows of a
// list, in that order, in one read, before the whole store has been read.
import { moduleParTable, type DescripteurModule } from './catalogue';
import { francaisVersIso } from './dates';
import type { ValeursFiche } from './fiche';

/** The stored and indexed field holding the key: the database adds it on writes and takes it off on reads. */
export const CHAMP_CLE_TRI = 'cle_tri';

/** Whether the module's default order is by a date column, newest first: the order this key serves. */
export function triDefautSurDate(module: Pick<DescripteurModule, 'triDefaut' | 'champs'>): boolean {
  return module.triDefaut.sens === 'desc' && module.champs.find((c) => c.cle === module.triDefaut.colonne)?.type === 'date';
}

/**
 * The text with every code unit turned over, then closed by the highest one: these texts sort
 * in the reverse order of the originals (a text before the longer texts it begins).
 */
function renverse(texte: string): string {
  let r = '';
  for (let i = 0; i < texte.length; i++) r += String.fromCharCode(0xffff - texte.charCodeAt(i));
  return `${r}\uffff`;
}

/** Where the records of the training mode start (those of the real registers come first). */
export const PREFIXE_FORMATION = '1';
export const PREFIXE_REEL = '0';

/**
 * The key of a record: its mode, then its default sort date as AAAA-MM-JJ (the list compares
 * JJ/MM/AAAA dates that way) and its last change, both turned over so that ascending keys go
 * from the newest. Records with equal keys come in id order, as in the whole list.
 */
export function cleTri(module: DescripteurModule, fiche: ValeursFiche): string {
  const date = fiche[module.triDefaut.colonne];
  const modifie = fiche.modifie_le;
  return (
    (fiche.est_formation ? PREFIXE_FORMATION : PREFIXE_REEL) +
    renverse(francaisVersIso(date === undefined || date === null ? '' : String(date))) +
    renverse(String(modifie ?? ''))
  );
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
