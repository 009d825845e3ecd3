// Classifying a table's incoming records against the local ones, indexed by id: new ones,
// newer versions, and parallel edits of the same version that a person has to settle.
import type { Conflit } from '../core/conflitsEnAttente';
import { versionFiche } from '../core/ecrituresRecues';
import type { Fiche } from '../core/fiche';

export interface ComparaisonTable {
  /** Incoming records whose id is not held here. */
  ajoutes: Fiche[];
  /** Incoming records with a higher version than the local one. */
  remplaces: Fiche[];
  /** Same version on both sides, different content. */
  conflits: Conflit[];
}

/** Fields that change with every write of the same content and so prove nothing. */
const IGNORES = new Set(['modifie_le', 'op_uuid']);

/** Same properties with the same values, keys in `ignores` set aside; absent and undefined are the same. */
function memesProprietes(a: Record<string, unknown>, b: Record<string, unknown>, ignores?: ReadonlySet<string>): boolean {
  for (const cle of Object.keys(a)) if (!ignores?.has(cle) && !memeValeur(a[cle], b[cle])) return false;
  for (const cle of Object.keys(b)) if (!ignores?.has(cle) && !Object.hasOwn(a, cle) && b[cle] !== undefined) return false;
  return true;
}

/** Deep equality of stored values. */
function memeValeur(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  return memesProprietes(a as Record<string, unknown>, b as Record<string, unknown>);
}

/** The two records differ once the per-write fields are set aside. */
export function fichesDifferent(a: Fiche, b: Fiche): boolean {
  return !memesProprietes(a, b, IGNORES);
}

/**
 * Incoming record with no local record of its id → added; higher version → replaced; same
 * version and different content → conflict with source "paquet"; otherwise ignored.
 */
export function comparerTable(locales: readonly Fiche[], entrantes: readonly Fiche[], table: string): ComparaisonTable {
  const index = new Map<string, Fiche>();
  for (const f of locales) index.set(f.id, f);
  const resultat: ComparaisonTable = { ajoutes: [], remplaces: [], conflits: [] };
  for (const distant of entrantes) {
    const local = index.get(distant.id);
    if (!local) {
      resultat.ajoutes.push(distant);
      continue;
    }
    const vl = versionFiche(local);
    const vd = versionFiche(distant);
    if (vd > vl) resultat.remplaces.push(distant);
    else if (vd === vl && fichesDifferent(local, distant)) {
      resultat.conflits.push({ table, id: distant.id, local, distant, source: 'paquet' });
    }
  }
  return resultat;
}
