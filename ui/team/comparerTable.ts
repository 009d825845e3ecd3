// Classifying a table's incoming records against the local ones, indexed by id: new ones,
// records the other side grew from the local copy, and parallel edits a person has to settle.
import type { Conflit } from '../core/conflitsEnAttente';
import type { Fiche, Tombstone } from '../core/fiche';
import { CHAMP_LIGNEE, joindreLignees, ligneeLue, opsVuesMarque } from '../core/lignee';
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
 * local history holds the incoming op_uuid the local record is the newer one, even when the
 * incoming one carries no history. Otherwise both sides changed it apart, whatever their
 * version numbers: a conflict when they read differently. A record without a history (from an
 * older version, or a sample never edited) is otherwise judged by its number.
 */
function classer(local: Fiche, distant: Fiche): Classe {
  const op = String(local.op_uuid ?? '');
  const opDistant = String(distant.op_uuid ?? '');
  const lignee = ligneeLue(distant);
  if (opDistant === op) return classerParNumero(local, distant);
  if (op !== '' && lignee?.includes(op)) return 'remplace';
  // A copy the local record grew from is older, whether or not it carries a history itself
  // (a sample record never edited there carries none).
  if (opDistant !== '' && ligneeLue(local)?.includes(opDistant)) return 'ignore';
  if (lignee !== undefined) return differentVisiblement(local, distant) ? 'conflit' : 'ignore';
  return classerParNumero(local, distant);
}

function classerParNumero(local: Fiche, distant: Fiche): Classe {
  const vl = versionFiche(local);
  const vd = versionFiche(distant);
  if (vd > vl) return 'remplace';
  return vd === vl && differentVisiblement(local, distant) ? 'conflit' : 'ignore';
}

/**
 * Whether this side deleted the very copy that comes in: its deletion marker lists the incoming
 * op_uuid among what the deleted copy had gone through. Such a copy stays deleted; a copy
 * changed since (an edit the deleter never saw) comes back.
 */
function supprimeeEnLaConnaissant(marque: Tombstone | undefined, distant: Fiche): boolean {
  const vues = marque ? opsVuesMarque(marque) : undefined;
  const op = typeof distant.op_uuid === 'string' ? distant.op_uuid : '';
  return vues !== undefined && op !== '' && vues.includes(op);
}

/**
 * Whether the incoming copy grew from a version this side deleted after seeing it (its history
 * holds one of the marker's op_uuids) and was changed since: neither side saw the other's
 * change, so a person chooses between the deletion and the copy. Restoring it silently would
 * undo the deletion; dropping it would lose the change.
 */
function issueDUneSupprimee(marque: Tombstone | undefined, distant: Fiche): boolean {
  const vues = marque ? opsVuesMarque(marque) : undefined;
  const lignee = ligneeLue(distant);
  return vues !== undefined && lignee !== undefined && lignee.some((op) => vues.includes(op));
}

/**
 * A copy that comes back over this side's deletion marker goes on from what the deleted copy
 * had gone through, its own history last: a copy of the deleted one still held by a third side
 * stays known as one this record grew from, so a later deletion here names it too. A copy
 * without a history (from an older version) is written as it is.
 */
function surMarque(distant: Fiche, marque: Tombstone | undefined): Fiche {
  const lignee = ligneeLue(distant);
  const vues = marque ? opsVuesMarque(marque) : undefined;
  if (lignee === undefined || vues === undefined || vues.length === 0) return distant;
  return { ...distant, [CHAMP_LIGNEE]: joindreLignees(vues, lignee) };
}

/**
 * Incoming record with no local record of its id → added (see `surMarque`), unless this side
 * deleted that very copy, or a conflict with the deletion when it grew from a copy deleted here
 * (see `issueDUneSupprimee`); otherwise replaced, set aside as a conflict with source "paquet", or ignored (see
 * `classer`).
 */
export function comparerTable(
  locales: readonly Fiche[],
  entrantes: readonly Fiche[],
  table: string,
  marques: ReadonlyMap<string, Tombstone> = new Map(),
): ComparaisonTable {
  const index = new Map<string, Fiche>();
  for (const f of locales) index.set(f.id, f);
  const resultat: ComparaisonTable = { ajoutes: [], remplaces: [], conflits: [] };
  for (const distant of entrantes) {
    const local = index.get(distant.id);
    if (!local) {
      const marque = marques.get(distant.id);
      if (supprimeeEnLaConnaissant(marque, distant)) continue;
      if (issueDUneSupprimee(marque, distant)) {
        const supprimee = { id: distant.id } as Fiche;
        resultat.conflits.push({ table, id: distant.id, local: supprimee, distant, source: 'paquet', vu: null, suppression: true });
      } else resultat.ajoutes.push(surMarque(distant, marque));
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
