// Records made in training mode are practice: they never count in a figure, a summary or what
// the team receives. This is the one place that tells them apart from real records.

/** Whether the record is real data (anything but a training record). */
export const estFicheReelle = (fiche: { readonly est_formation?: unknown }): boolean => fiche.est_formation !== true;

/** The real records among `fiches`, in their order. */
export const fichesReelles = <T extends { readonly est_formation?: unknown }>(fiches: readonly T[]): T[] => fiches.filter(estFicheReelle);
