// Widths of the list columns that show their values whole: wide enough for the longest value
// and for the longest word of the heading (headings wrap between words only).

const LARGEUR_CARACTERE_EM = 0.55;
const MARGE_EM = 1.7;

/** The first column also holds the "EXEMPLE" tag of sample records. */
export const ETIQUETTE_LARGE_EM = 4;

/** Kinds of values a list never cuts: a cut amount or date reads as another one. */
const TYPES_ENTIERS = new Set(['date', 'montant', 'calcule', 'entier']);

/**
 * Whether the column shows its values whole, its width taken from them. The first column
 * is the record's number, by which a person finds it.
 */
export const colonneEntiere = (type: string, premiere: boolean): boolean => premiere || TYPES_ENTIERS.has(type);

/** Widths in em at the list's font (Roboto): digits are all alike; capitals are the widest letters. */
function largeurTexteEm(texte: string): number {
  let em = 0;
  for (const c of texte) {
    if (c >= '0' && c <= '9') em += 0.57;
    else if (c === ' ' || c === '\u00a0' || c === '\u202f') em += 0.27;
    else if ('/.,:;-'.includes(c)) em += 0.4;
    else if (c !== c.toLowerCase()) em += 0.68;
    else em += 0.56;
  }
  return em;
}

/** Padding of a wide list cell, and of a phone list cell, in em. */
export const MARGE_LARGE_EM = MARGE_EM;
export const MARGE_COMPACTE_EM = 0.8;

/**
 * The width in em that shows the longest of `textes` on one line, and the heading's longest
 * word; `etiquetteEm` leaves room for a sample tag.
 */
export function largeurContenuEm(libelle: string, textes: Iterable<string>, etiquetteEm = 0, margeEm = MARGE_LARGE_EM): number {
  let plusLong = 0;
  for (const t of textes) plusLong = Math.max(plusLong, largeurTexteEm(t));
  const mot = libelle.split(/\s+/).reduce((m, w) => Math.max(m, [...w].length), 0);
  const largeur = Math.max(plusLong, mot * LARGEUR_CARACTERE_EM) + margeEm + etiquetteEm;
  return Math.ceil(largeur * 10) / 10;
}
