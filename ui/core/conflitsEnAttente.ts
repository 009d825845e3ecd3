// The pending version conflicts, first in first out, held in memory only. Packet imports
// and the Wi-Fi collaborator both add to it; one dialog over any screen settles the head
// of the list, and "Reporter" or the back navigation empty it.
import type { Fiche } from './fiche';

export type SourceConflit = 'paquet' | 'wifi';

export interface Conflit {
  table: string;
  id: string;
  /** The record as held here. */
  local: Fiche;
  /** The other side's record (the packet's, or the master's `current`). */
  distant: Fiche;
  source: SourceConflit;
}

let enAttente: readonly Conflit[] = [];
const abonnes = new Set<() => void>();

function publier(suite: readonly Conflit[]): void {
  enAttente = suite;
  for (const f of [...abonnes]) f();
}

export function conflitsEnAttente(): readonly Conflit[] {
  return enAttente;
}

export function ajouterConflits(conflits: readonly Conflit[]): void {
  if (conflits.length > 0) publier([...enAttente, ...conflits]);
}

/** The head of the list was settled: the dialog moves on to the next one. */
export function retirerPremierConflit(): void {
  if (enAttente.length > 0) publier(enAttente.slice(1));
}

export function viderConflits(): void {
  if (enAttente.length > 0) publier([]);
}

/** Calls `f` after every change of the list; returns the unsubscribe function. */
export function abonnerConflits(f: () => void): () => void {
  abonnes.add(f);
  return () => {
    abonnes.delete(f);
  };
}
