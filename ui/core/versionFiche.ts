// The rule every save applies to build a record's next version from the stored one.
import type { Fiche, ValeursFiche } from './fiche';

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
 * envelope (`id`, `op_uuid`, version + 1, the stored creation time or now, now, training flag).
 */
export function versionSuivante(
  stocke: Fiche | undefined,
  partiel: ValeursFiche,
  id: string,
  opUuid: string,
  maintenant: string,
  formation: boolean,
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
  };
}
