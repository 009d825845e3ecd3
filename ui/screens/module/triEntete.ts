// Sorting from the wide list's headings. A click sorts by its column (the same column again:
// the other direction). A double click is meant for alignment: its second click does nothing
// and the double click puts back the sort its first click changed.
import type { Tri } from '../../core/catalogue';
import { basculerTri } from '../../core/liste';

export interface TriEntete {
  tri: Tri | null;
  /** The column of the last click that sorted, and the sort before it. */
  avantClic: { colonne: string; tri: Tri | null } | null;
}

/** `detail` is the click's count: 0 from the keyboard, 1 for a single click, 2 and more within a double click. */
export function clicEntete(etat: TriEntete, colonne: string, detail: number): TriEntete {
  if (detail >= 2) return etat;
  return { tri: basculerTri(etat.tri ?? undefined, colonne), avantClic: { colonne, tri: etat.tri } };
}

export function doubleClicEntete(etat: TriEntete, colonne: string): TriEntete {
  if (etat.avantClic?.colonne !== colonne) return etat;
  return { tri: etat.avantClic.tri, avantClic: null };
}
