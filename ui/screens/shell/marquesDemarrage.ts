// Performance marks of the start-up, read by the start-up benchmark: when the entry script
// runs, when the accounts have been read from the database, and when the PIN screen has
// been painted.
export const MARQUE_SCRIPT = 'mavelo-script';
export const MARQUE_COMPTES_LUS = 'mavelo-comptes-lus';
export const MARQUE_ECRAN_PIN = 'mavelo-ecran-pin';

export function marquer(nom: string): void {
  if (typeof performance !== 'undefined' && typeof performance.mark === 'function') performance.mark(nom);
}

/** Marks `nom` once the current frame is painted (the task that follows it); returns the cancel function. */
export function marquerApresPeinture(nom: string): () => void {
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const image = requestAnimationFrame(() => {
    minuterie = setTimeout(() => marquer(nom), 0);
  });
  return () => {
    cancelAnimationFrame(image);
    clearTimeout(minuterie);
  };
}
