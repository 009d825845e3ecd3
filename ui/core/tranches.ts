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
