// What a record's history went through: the op_uuids of the versions before the current one,
// kept in the record itself so that another installation can tell whether the copy it holds
// is one this record grew from (and may be replaced) or a change made in parallel (a conflict).
// Version numbers cannot tell: two installations count them independently.
import type { Fiche, Tombstone } from './fiche';

/** The record's property that holds the earlier op_uuids, oldest first. */
export const CHAMP_LIGNEE = 'ops_anterieures';
/**
 * Earlier op_uuids a record keeps. A copy edited more often than this between two exchanges no
 * longer shows the other side's version among them: the next exchange asks a person, never
 * overwrites.
 */
export const LIGNEE_MAX = 16;

const estListeTextes = (v: unknown): v is string[] => Array.isArray(v) && v.every((x) => typeof x === 'string');

/** The record's earlier op_uuids, or undefined when it carries none (written by an older version). */
export function ligneeLue(fiche: Pick<Fiche, 'ops_anterieures'> | undefined): readonly string[] | undefined {
  const v = fiche?.[CHAMP_LIGNEE];
  return estListeTextes(v) ? v : undefined;
}

/** Every op_uuid the record went through, its current one last; empty ones left out. */
export function opsVues(fiche: Fiche | undefined | null): string[] {
  if (!fiche) return [];
  const op = typeof fiche.op_uuid === 'string' ? fiche.op_uuid : '';
  return [...(ligneeLue(fiche) ?? []), op].filter((x) => x !== '');
}

/**
 * The op_uuids of several histories joined, each kept once at its last place, the newest
 * `LIGNEE_MAX` kept. Lists go oldest first: those given last keep their entries best.
 */
export function joindreLignees(...listes: readonly (readonly string[])[]): string[] {
  return joindreAuPlus(LIGNEE_MAX, listes);
}

function joindreAuPlus(max: number, listes: readonly (readonly string[])[]): string[] {
  const vus = new Set<string>();
  const resultat: string[] = [];
  for (const op of listes.flat().reverse()) {
    if (op === '' || vus.has(op)) continue;
    vus.add(op);
    resultat.push(op);
  }
  return resultat.slice(0, max).reverse();
}

/**
 * The history of the version a save writes over `stocke`: the stored one's, then its op_uuid.
 * With nothing stored but the record's deletion marker, the history goes on from what the
 * deleted copy had gone through: a copy of it still held elsewhere stays known as one this
 * record grew from, so the next deletion's marker names it too.
 */
export function ligneeApres(stocke: Fiche | undefined, marque?: Tombstone): string[] {
  if (!stocke && marque) return joindreLignees(opsVuesMarque(marque) ?? []);
  return joindreLignees(opsVues(stocke));
}

/**
 * The history of a version that settles between several copies: all their histories, then all
 * their own op_uuids, so that these are the last to go when the list is cut.
 */
export function ligneeReunie(fiches: readonly (Fiche | null | undefined)[]): string[] {
  const presentes = fiches.filter((f): f is Fiche => !!f);
  const ops = presentes.map((f) => (typeof f.op_uuid === 'string' ? f.op_uuid : ''));
  return joindreLignees(...presentes.map((f) => ligneeLue(f) ?? []), ops);
}

/**
 * What two deletions of one record had seen, together: a deletion repeated (a replay, or a
 * marker received for a record deleted here already) never forgets what the first one saw.
 * Undefined when the later marker says nothing (from an older version): it is kept as it came.
 */
export function opsVuesJointes(avant: Tombstone, apres: Tombstone): string[] | undefined {
  const nouvelles = opsVuesMarque(apres);
  if (nouvelles === undefined) return undefined;
  // As many as one deletion's marker holds: a history and the deleted copy's own op_uuid.
  return joindreAuPlus(LIGNEE_MAX + 1, [opsVuesMarque(avant) ?? [], nouvelles]);
}

/** The op_uuids the deleting side had seen, or undefined for a marker from an older version. */
export function opsVuesMarque(t: Tombstone): readonly string[] | undefined {
  return estListeTextes(t.ops_vues) ? t.ops_vues : undefined;
}
