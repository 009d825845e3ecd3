// Prepares a loaded list's search while the page is idle, a slice at a time, so that no
// keystroke, the first included, pays for building the search texts of every record.
import type { ValeursFiche } from '../../core/fiche';
import type { ListePreparee } from '../../core/liste';

/** Records whose search texts are built between two looks at the time left. */
const TRANCHE = 200;
/** Without idle callbacks (or when the page is never idle), the longest run of slices. */
const BUDGET_SANS_ECHEANCE_MS = 8;
/** Marks the moment the search is ready (a performance mark whose detail is the number of records, for measurements). */
export const MARQUE_RECHERCHE_PRETE = 'mavelo-recherche-prete';

type TempsRestant = () => number;

function planifier(tache: (reste: TempsRestant) => void): () => void {
  if (typeof window !== 'undefined' && 'requestIdleCallback' in window) {
    const id = window.requestIdleCallback(
      (echeance) => {
        if (echeance.didTimeout) {
          const debut = performance.now();
          tache(() => BUDGET_SANS_ECHEANCE_MS - (performance.now() - debut));
        } else tache(() => echeance.timeRemaining());
      },
      { timeout: 300 },
    );
    return () => window.cancelIdleCallback(id);
  }
  const id = setTimeout(() => {
    const debut = performance.now();
    tache(() => BUDGET_SANS_ECHEANCE_MS - (performance.now() - debut));
  }, 16);
  return () => clearTimeout(id);
}

/** Starts the preparation; the returned function stops it. */
export function preparerQuandInactif<T extends ValeursFiche>(liste: ListePreparee<T>): () => void {
  let annuler = () => {};
  const tranches = (reste: TempsRestant) => {
    do {
      if (liste.preparer(TRANCHE)) {
        performance.mark(MARQUE_RECHERCHE_PRETE, { detail: liste.fiches.length });
        return;
      }
    } while (reste() > 2);
    annuler = planifier(tranches);
  };
  if (!liste.prete) annuler = planifier(tranches);
  return () => annuler();
}
