// The list of deletion markers: keyed by table and id, newest last, at most 2000 kept.
import type { Tombstone } from './fiche';
import { opsVuesJointes } from './lignee';

export const MAX_TOMBSTONES = 2000;

const cleTombstone = (t: Pick<Tombstone, 'table' | 'id'>): string => `${t.table}\u0000${t.id}`;

function estTombstone(v: unknown): v is Tombstone {
  if (typeof v !== 'object' || v === null) return false;
  const t = v as Record<string, unknown>;
  return typeof t.table === 'string' && typeof t.id === 'string';
}

/** The stored value read as a list: anything that is not a list reads as empty; entries without table and id are skipped. */
export function lireListeTombstones(valeur: unknown): Tombstone[] {
  return Array.isArray(valeur) ? valeur.filter(estTombstone) : [];
}

/**
 * Existing entries first, then incoming ones; an incoming marker for a table and id already
 * listed replaces that entry's content in place, keeping what both deletions had seen. Only the
 * last 2000 entries are kept.
 */
export function fusionnerListesTombstones(existants: readonly Tombstone[], entrants: readonly Tombstone[]): Tombstone[] {
  const liste = [...existants];
  const positions = new Map<string, number>();
  liste.forEach((t, i) => positions.set(cleTombstone(t), i));
  for (const t of entrants) {
    const cle = cleTombstone(t);
    const position = positions.get(cle);
    if (position === undefined) {
      positions.set(cle, liste.length);
      liste.push({ ...t });
    } else {
      const vues = opsVuesJointes(liste[position], t);
      liste[position] = vues === undefined ? { ...t } : { ...t, ops_vues: vues };
    }
  }
  return liste.length > MAX_TOMBSTONES ? liste.slice(liste.length - MAX_TOMBSTONES) : liste;
}

/** The list without the marker of that record; the same array when there was none. */
export function retirerTombstone(liste: Tombstone[], table: string, id: string): Tombstone[] {
  return retirerTombstones(liste, table, new Set([id]));
}

/** The list without the markers of these ids of `table`; the same list when none was there. */
export function retirerTombstones(liste: Tombstone[], table: string, ids: ReadonlySet<string>): Tombstone[] {
  const reste = liste.filter((t) => !(t.table === table && ids.has(t.id)));
  return reste.length === liste.length ? liste : reste;
}
