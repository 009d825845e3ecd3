// Whatever shows records outside the shell's own tree (the document viewer, a print frame,
// a document action still preparing its PDF) registers here, and is closed or dropped the
// moment the session locks or a collaborator signs out. Screens inside the shell need no
// entry: the lock replaces the whole shell with the PIN or join screen.

const fermetures = new Set<() => void>();

/** Registers `fermer` for the next lock; the returned function withdraws it. */
export function fermerAuVerrou(fermer: () => void): () => void {
  fermetures.add(fermer);
  return () => {
    fermetures.delete(fermer);
  };
}

/** The session locks: runs every registered closing once; one that throws stops none of the others. */
export function fermerToutAuVerrou(): void {
  const aFermer = [...fermetures];
  fermetures.clear();
  for (const fermer of aFermer) {
    try {
      fermer();
    } catch {
      // the next ones still close
    }
  }
}

/**
 * Runs `travail` and tells whether the session locked meanwhile, so that a document action
 * started before the lock never reaches the host after it.
 */
export async function sansVerrouEntreTemps<T>(travail: () => Promise<T>): Promise<{ resultat: T; verrouille: boolean }> {
  let verrouille = false;
  const retirer = fermerAuVerrou(() => {
    verrouille = true;
  });
  try {
    return { resultat: await travail(), verrouille };
  } finally {
    retirer();
  }
}
