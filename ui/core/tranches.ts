// Long work on the page's only thread, done in slices: between two slices the page gets a turn
// to draw and answer the user.

/** Longest stretch of work before the page gets a turn. */
export const DUREE_TRANCHE_MS = 40;

export const laisserLaMain = (): Promise<void> => new Promise((ok) => setTimeout(ok, 0));

/**
 * A clock for a loop: `point()` resolves at once while the current slice is shorter than
 * `DUREE_TRANCHE_MS`, and after a turn of the page otherwise.
 */
export function decoupeur(dureeMs = DUREE_TRANCHE_MS): { point(): Promise<void> | undefined } {
  let debut = performance.now();
  return {
    point() {
      if (performance.now() - debut < dureeMs) return undefined;
      return laisserLaMain().then(() => {
        debut = performance.now();
      });
    },
  };
}

/** Records (or journal entries) copied to the database in one of the page's tasks. */
export const PAQUET_ECRITURE = 100;

/**
 * Writes `valeurs` by packets of `taille` inside the caller's transaction: a packet is copied to
 * the database while the next one waits, so that each of the page's tasks builds and copies one
 * packet only, and the database always has the next one queued. Packets go in order; the first
 * failure rejects (the transaction then fails as a whole).
 */
export async function ecrireParPaquets<T>(
  valeurs: readonly T[],
  taille: number,
  ecrire: (paquet: readonly T[]) => Promise<unknown>,
): Promise<void> {
  let precedent: Promise<unknown> | undefined;
  for (let i = 0; i < valeurs.length; i += taille) {
    const courant = ecrire(valeurs.slice(i, i + taille));
    // Its failure is seen when its turn comes, or the batch has failed already.
    courant.catch(() => undefined);
    if (precedent) await precedent;
    precedent = courant;
  }
  await precedent;
}
