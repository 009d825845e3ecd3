// Classifying a table's incoming records against the local ones, indexed by id: new ones,
// newer versions, and parallel edits of the same version that a person has to settle.
import type { Conflit } from '../core/conflitsEnAttente';
import type { Fiche } from '../core/fiche';
import { marqueFiche, versionFiche } from '../core/versionFiche';
import { differentVisiblement } from './comparaisonConflit';

export interface ComparaisonTable {
  /** Incoming records whose id is not held here. */
  ajoutes: Fiche[];
  /** Incoming records with a higher version than the local one. */
  remplaces: Fiche[];
  /** Same version on both sides, different content. */
  conflits: Conflit[];
}

/**
 * Incoming record with no local record of its id → added; higher version → replaced; same
 * version and a difference the conflict dialog shows → conflict with source "paquet";
 * otherwise ignored.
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
    else if (vd === vl && differentVisiblement(local, distant)) {
      resultat.conflits.push({ table, id: distant.id, local, distant, source: 'paquet', vu: marqueFiche(local) });
    }
  }
  return resultat;
}
