// A failed write told apart by its cause: a full disk or a storage that refuses to write is not
// the data's fault, and the person must hear which it was so as not to discard a good file.

/** Names of the errors the browser's database gives when the device has no room left. */
const NOMS_PLEIN = new Set(['QuotaExceededError']);

export const RAISON_STOCKAGE_PLEIN = 'espace de stockage plein sur cet appareil.';
export const raisonEcritureRefusee = (nom: string): string => `le stockage de cet appareil a refusé l'écriture (${nom}).`;

/** The names along an error's chain: the database wraps the browser's error (`inner`, `cause`). */
function nomsErreur(erreur: unknown): string[] {
  const noms: string[] = [];
  let courante: unknown = erreur;
  for (let profondeur = 0; profondeur < 8 && typeof courante === 'object' && courante !== null; profondeur++) {
    const e = courante as { name?: unknown; inner?: unknown; cause?: unknown };
    if (typeof e.name === 'string') noms.push(e.name);
    courante = e.inner ?? e.cause;
  }
  return noms;
}

/** Why a write failed, in words for the person (lower case, a full sentence's end). */
export function raisonEchecEcriture(erreur: unknown): string {
  const noms = nomsErreur(erreur);
  if (noms.some((n) => NOMS_PLEIN.has(n))) return RAISON_STOCKAGE_PLEIN;
  // The innermost name is the browser's own; the outer ones are the database library's wrappers.
  return raisonEcritureRefusee(noms.at(-1) ?? 'erreur inconnue');
}
