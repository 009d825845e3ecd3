// Classifying a table's incoming records against the local ones, indexed by id: new ones,
// records the other side grew from the local copy, and parallel edits a person has to settle.
import type { Conflit } from '../core/conflitsEnAttente';
import type { Fiche } from '../core/fiche';
import { ligneeLue } from '../core/lignee';
import { marqueFiche, versionFiche } from '../core/versionFiche';
import { differentVisiblement } from './comparaisonConflit';

export interface ComparaisonTable {
  /** Incoming records whose id is not held here. */
  ajoutes: Fiche[];
  /** Incoming records that replace the local one. */
  remplaces: Fiche[];
  /** Both sides changed the record, with a difference the dialog shows. */
  conflits: Conflit[];
}

type Classe = 'remplace' | 'conflit' | 'ignore';

/**
 * An incoming record that carries its history replaces the local one only when that history
 * holds the local op_uuid (the other side had this very version before changing it); when the
 * local history holds the incoming op_uuid the local record is the newer one. Otherwise both
 * sides changed it apart, whatever their version numbers: a conflict when they read
 * differently. A record without a history (from an older version) is judged by its number.
 */
function classer(local: Fiche, distant: Fiche): Classe {
  const op = String(local.op_uuid ?? '');
  const lignee = ligneeLue(distant);
  if (lignee !== undefined && distant.op_uuid !== op) {
    if (op !== '' && lignee.includes(op)) return 'remplace';
    if (ligneeLue(local)?.includes(String(distant.op_uuid ?? ''))) return 'ignore';
    return differentVisiblement(local, distant) ? 'conflit' : 'ignore';
  }
  const vl = versionFiche(local);
  const vd = versionFiche(distant);
  if (vd > vl) return 'remplace';
  return vd === vl && differentVisiblement(local, distant) ? 'conflit' : 'ignore';
}

/**
 * Incoming record with no local record of its id → added; otherwise replaced, set aside as a
 * conflict with source "paquet", or ignored (see `classer`).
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
    const classe = classer(local, distant);
    if (classe === 'remplace') resultat.remplaces.push(distant);
    else if (classe === 'conflit') {
      resultat.conflits.push({ table, id: distant.id, local, distant, source: 'paquet', vu: marqueFiche(local) });
    }
  }
  return resultat;
}
