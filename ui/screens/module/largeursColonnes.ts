// Relative widths of the wide list's columns: wide enough for the longest word of the
// heading (headings wrap between words only) and for the kind of value shown.

const LARGEUR_CARACTERE_EM = 0.55;
const MARGE_EM = 1.7;

const BASE_PAR_TYPE: Readonly<Record<string, number>> = {
  date: 7,
  montant: 9.4,
  calcule: 9.4,
  entier: 4,
  statut: 6.5,
  select: 7.5,
  textarea: 9,
  texte: 6,
};

/** The first column also holds the "EXEMPLE" tag of sample records. */
const PLACE_ETIQUETTE_EM = 4;

export function largeurColonneEm(libelle: string, type: string, court: boolean, premiere = false): number {
  const mot = libelle.split(/\s+/).reduce((m, w) => Math.max(m, [...w].length), 0);
  const entete = mot * LARGEUR_CARACTERE_EM + MARGE_EM;
  const base = type === 'texte' && !court ? 6.5 : BASE_PAR_TYPE[type] ?? 7;
  return Math.round((Math.max(entete, base) + (premiere ? PLACE_ETIQUETTE_EM : 0)) * 10) / 10;
}
