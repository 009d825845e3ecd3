// Prepares the search text of every loaded record while the page is idle, so that the
// first keystroke in the search box does not pay for all of them at once.
import type { Fiche } from '../../core/fiche';
import { texteRecherche } from '../../core/liste';

const TRANCHE = 500;

type Rappel = (fin: () => void) => number;

const planifier: Rappel = (f) =>
  typeof window !== 'undefined' && 'requestIdleCallback' in window
    ? window.requestIdleCallback(f, { timeout: 200 })
    : (setTimeout(f, 16) as unknown as number);

const annuler = (id: number): void => {
  if (typeof window !== 'undefined' && 'cancelIdleCallback' in window) window.cancelIdleCallback(id);
  clearTimeout(id);
};

/** Starts the preparation; the returned function stops it. */
export function prechaufferRecherche(fiches: readonly Fiche[]): () => void {
  let i = 0;
  let id = 0;
  const tranche = () => {
    const fin = Math.min(fiches.length, i + TRANCHE);
    for (; i < fin; i++) texteRecherche(fiches[i]);
    if (i < fiches.length) id = planifier(tranche);
  };
  id = planifier(tranche);
  return () => annuler(id);
}
