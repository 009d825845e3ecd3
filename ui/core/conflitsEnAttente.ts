// The pending version conflicts, first in first out, as the dialog lists them. Packet imports,
// the Wi-Fi collaborator and local saves made from a record that moved meanwhile add to it; one dialog over any screen settles the head
// of the list, and "Reporter" or the back navigation empty it. The list itself lives in memory:
// whoever raises a conflict that must outlive it keeps it too (pulled changes and this device's
// own saves in `meta`, a collaborator's changes in the browser's queue) and lists it again.
import type { Fiche } from './fiche';
import type { MarqueFiche } from './versionFiche';

/**
 * Where the conflict came from: a packet import, the owner's device answering 409 to a
 * collaborator, or a save (or deletion) on this device from a version that is no longer stored.
 */
export type SourceConflit = 'paquet' | 'wifi' | 'enregistrement';

export interface Conflit {
  table: string;
  id: string;
  /** The record as held here. */
  local: Fiche;
  /** The other side's record (the packet's, or the master's `current`). */
  distant: Fiche;
  source: SourceConflit;
  /**
   * The stored record's mark when the conflict was recorded (null: none was stored); absent
   * when the record is not in this device's database. Settling re-reads the record and asks
   * again when it moved since.
   */
  vu?: MarqueFiche | null;
  /** The local side is the deletion of the record, not a version of it. */
  suppression?: boolean;
  /** The other side is the deletion of the record (a collaborator deleted it on an older copy). */
  suppressionDistante?: boolean;
}

/**
 * Which side of a conflict is the record stored here: the other side for a save made from an
 * older version (local is what the person typed), the local side otherwise.
 */
export function coteStocke(conflit: Pick<Conflit, 'source'>): 'local' | 'distant' {
  return conflit.source === 'enregistrement' ? 'distant' : 'local';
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

/**
 * What a conflict is about: the change it holds, not merely the record. That change is the side
 * not stored here: the other side's version (by its version and op_uuid) for a packet or the
 * Wi-Fi, or what the person asked for on this device for a save or deletion from an older copy.
 */
export function cleConflit(
  c: Pick<Conflit, 'table' | 'id' | 'source' | 'local' | 'distant' | 'suppression' | 'suppressionDistante'>,
): string {
  const tenu = coteStocke(c) === 'local' ? c.distant : c.local;
  const op = typeof tenu.op_uuid === 'string' ? tenu.op_uuid : '';
  const changement =
    c.source === 'enregistrement' || op === ''
      ? JSON.stringify({ ...tenu, suppression: c.suppression === true })
      : `${String(tenu.version_enregistrement)}|${op}|${c.suppressionDistante === true ? 'suppression' : ''}`;
  return JSON.stringify([c.table, c.id, c.source, changement]);
}

/** Both hold the same change of the same record. */
export const memeConflit = (a: Conflit, b: Conflit): boolean => cleConflit(a) === cleConflit(b);

/**
 * Adds conflicts at the end of the list. The same change is listed once: a conflict holding a
 * change already listed (the same packet imported twice) takes the place of the listed one,
 * which it describes more recently. Two different changes of one record are both listed and
 * asked one after the other (settling the first refreshes the second).
 */
export function ajouterConflits(conflits: readonly Conflit[]): void {
  if (conflits.length === 0) return;
  const suite = [...enAttente];
  for (const c of conflits) {
    const cle = cleConflit(c);
    const i = suite.findIndex((x) => cleConflit(x) === cle);
    if (i >= 0) suite[i] = c;
    else suite.push(c);
  }
  publier(suite);
}

/** The head of the list was settled: the dialog moves on to the next one. */
export function retirerPremierConflit(): void {
  if (enAttente.length > 0) publier(enAttente.slice(1));
}

/**
 * A conflict was found out of date when settled: the refreshed one takes its place (and any
 * other listed conflict holding the same change leaves).
 */
export function remplacerConflit(ancien: Conflit, nouveau: Conflit): void {
  const i = enAttente.indexOf(ancien);
  if (i < 0) return;
  const cle = cleConflit(nouveau);
  publier(enAttente.flatMap((c, j) => (j === i ? [nouveau] : cleConflit(c) === cle ? [] : [c])));
}

/** A conflict that no longer needs a choice (both sides now read the same) leaves the list. */
export function retirerConflit(conflit: Conflit): void {
  if (enAttente.includes(conflit)) publier(enAttente.filter((c) => c !== conflit));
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
