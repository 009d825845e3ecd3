// The conflicts of this device's own saves and deletions, kept in `meta` until a person settles
// them: postponing the dialog, closing the window or a restart loses neither the values typed in
// the form nor the choice still to make. They are listed again when the shell opens.
import { base } from './base';
import { ajouterConflits, conflitsEnAttente, memeConflit, type Conflit } from './conflitsEnAttente';

export const CLE_CONFLITS_ENREGISTREMENT = 'conflits_enregistrement';

const lireListe = (valeur: unknown): Conflit[] => (Array.isArray(valeur) ? (valeur as Conflit[]) : []);

async function modifier(f: (liste: Conflit[]) => Conflit[]): Promise<void> {
  const db = base();
  await db.transaction('rw', [db.meta], async () => {
    const suite = f(lireListe((await db.meta.get(CLE_CONFLITS_ENREGISTREMENT))?.valeur));
    if (suite.length === 0) await db.meta.delete(CLE_CONFLITS_ENREGISTREMENT);
    else await db.meta.put({ cle: CLE_CONFLITS_ENREGISTREMENT, valeur: suite });
  });
}

/**
 * Stores the conflicts, then lists them. A store out of reach lists them all the same: the
 * person still sees them, for this session.
 */
export async function garderConflitsEnregistrement(conflits: readonly Conflit[]): Promise<void> {
  if (conflits.length === 0) return;
  try {
    await modifier((liste) => [...liste.filter((c) => !conflits.some((n) => memeConflit(c, n))), ...conflits]);
  } catch {
    // listed below all the same
  }
  ajouterConflits(conflits);
}

/** The conflict was settled (or asks nothing any more): it leaves the store. */
export function oublierConflitEnregistrement(conflit: Conflit): Promise<void> {
  return modifier((liste) => liste.filter((c) => !memeConflit(c, conflit)));
}

/** The conflict was found out of date when settled: the refreshed one is kept in its place. */
export function remplacerConflitEnregistrement(ancien: Conflit, nouveau: Conflit): Promise<void> {
  return modifier((liste) => [...liste.filter((c) => !memeConflit(c, ancien) && !memeConflit(c, nouveau)), nouveau]);
}

/** Lists again the stored conflicts the dialog does not hold (after a postponement or a restart). */
export async function releverConflitsEnregistrement(): Promise<void> {
  const liste = lireListe((await base().meta.get(CLE_CONFLITS_ENREGISTREMENT))?.valeur);
  const listes = conflitsEnAttente();
  ajouterConflits(liste.filter((c) => !listes.some((x) => memeConflit(x, c))));
}
