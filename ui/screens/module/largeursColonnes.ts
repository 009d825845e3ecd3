// Relative widths of the wide list's columns: wide enough for the longest word of the
// heading (headings wrap between words only) and for the kind of value shown.

const LARGEUR_CARACTERE_EM = 0.6;
const MARGE_EM = 1.8;

const BASE_PAR_TYPE: Readonly<Record<string, number>> = {
  date: 7,
  montant: 8,
  calcule: 8,
  entier: 5,
  statut: 9,
  select: 10,
  textarea: 12,
  texte: 9,
};

export function largeurColonneEm(libelle: string, type: string, court: boolean): number {
  const mot = libelle.split(/\s+/).reduce((m, w) => Math.max(m, [...w].length), 0);
  const entete = mot * LARGEUR_CARACTERE_EM + MARGE_EM;
  const base = type === 'texte' && !court ? 12 : BASE_PAR_TYPE[type] ?? 9;
  return Math.round(Math.max(entete, base) * 10) / 10;
}
