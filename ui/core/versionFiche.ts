// The version counter of a record: how it is read from a stored record, which values are
// accepted when a version comes from outside (a packet, a pulled change, a backup), and the
// rule every save applies to build a record's next version from the stored one.
import type { Fiche, Tombstone, ValeursFiche } from './fiche';
import { ligneeApres } from './lignee';

/** A version taken from outside is a safe whole number of at least 1; anything else is refused. */
export function estVersionValide(v: unknown): v is number {
  return typeof v === 'number' && Number.isSafeInteger(v) && v >= 1;
}

/** The stored version as a whole number; 1 when missing or not a number of at least 1. */
export function versionFiche(fiche: Pick<Fiche, 'version_enregistrement'> | undefined): number {
  const v = Number(fiche?.version_enregistrement);
  return Number.isFinite(v) && v >= 1 ? Math.trunc(v) : 1;
}

/**
 * What tells that a stored record moved: its version and the operation that wrote it (two
 * writes of the same version on two devices differ by their op_uuid).
 */
export interface MarqueFiche {
  version: number;
  op_uuid: string;
}

/** The mark of a stored record, or null when there is none. */
export function marqueFiche(fiche: Fiche | undefined | null): MarqueFiche | null {
  return fiche ? { version: versionFiche(fiche), op_uuid: String(fiche.op_uuid ?? '') } : null;
}

/** Both name the same stored state (both absent, or same version and op_uuid). */
export function memeMarque(a: MarqueFiche | null, b: MarqueFiche | null): boolean {
  if (a === null || b === null) return a === b;
  return a.version === b.version && a.op_uuid === b.op_uuid;
}

/** A non-empty text from a caller's value, or undefined. */
export function texteDonne(valeur: unknown): string | undefined {
  if (valeur === undefined || valeur === null) return undefined;
  const t = String(valeur);
  return t === '' ? undefined : t;
}

export function versionStockee(fiche: Fiche | undefined): number {
  const v = Number(fiche?.version_enregistrement);
  return Number.isFinite(v) && v > 0 ? Math.trunc(v) : 0;
}

/**
 * The new version: the stored record overlaid by the caller's properties, overlaid by the
 * envelope (`id`, `op_uuid`, version + 1, the stored creation time or now, now, training flag,
 * and the stored record's history followed by its op_uuid: whatever history the caller sent
 * describes the copy it saw, not the one this save is laid over). With no stored record, the
 * deletion marker `marque` left by the last one gives the history.
 */
export function versionSuivante(
  stocke: Fiche | undefined,
  partiel: ValeursFiche,
  id: string,
  opUuid: string,
  maintenant: string,
  formation: boolean,
  marque?: Tombstone,
): Fiche {
  return {
    est_exemple: false,
    ...stocke,
    ...partiel,
    id,
    op_uuid: opUuid,
    version_enregistrement: versionStockee(stocke) + 1,
    cree_le: typeof stocke?.cree_le === 'string' ? stocke.cree_le : maintenant,
    modifie_le: maintenant,
    est_formation: formation,
    ops_anterieures: ligneeApres(stocke, marque),
  };
}
