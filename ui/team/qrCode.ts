// QR Code Model 2 for the invitation links: byte mode, error-correction level L,
// versions 1 to 8, mask pattern 0, drawn as an SVG data URI. Short links only: a text
// longer than a version-8 symbol holds is cut to its first 192 bytes.

interface Version {
  taille: number;
  donnees: number;
  correctionParBloc: number;
  blocs: number;
  alignements: readonly number[];
}

const VERSIONS: readonly Version[] = [
  { taille: 21, donnees: 19, correctionParBloc: 7, blocs: 1, alignements: [] },
  { taille: 25, donnees: 34, correctionParBloc: 10, blocs: 1, alignements: [6, 18] },
  { taille: 29, donnees: 55, correctionParBloc: 15, blocs: 1, alignements: [6, 22] },
  { taille: 33, donnees: 80, correctionParBloc: 20, blocs: 1, alignements: [6, 26] },
  { taille: 37, donnees: 108, correctionParBloc: 26, blocs: 1, alignements: [6, 30] },
  { taille: 41, donnees: 136, correctionParBloc: 18, blocs: 2, alignements: [6, 34] },
  { taille: 45, donnees: 156, correctionParBloc: 20, blocs: 2, alignements: [6, 22, 38] },
  { taille: 49, donnees: 194, correctionParBloc: 24, blocs: 2, alignements: [6, 24, 42] },
];

/** Level L with mask 0, BCH bits and the format mask applied. */
const FORMAT_L_MASQUE_0 = 30660;
/** The 18-bit version information of versions 7 and 8. */
const INFO_VERSION: Readonly<Record<number, number>> = { 7: 31892, 8: 34236 };

const MARGE = 4;
const COULEUR_FOND = '#FFFFFF';
const COULEUR_MODULE = '#111318';
export const TAILLE_QR_PAR_DEFAUT = 220;
export const PREFIXE_DATA_URI_SVG = 'data:image/svg+xml;charset=utf-8,';

// GF(256) with the polynomial x^8 + x^4 + x^3 + x^2 + 1, generator 2.
const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 285;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}

const multiplier = (a: number, b: number): number => (a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]]);

/** Coefficients, highest degree first (leading 1 left out), of (x − α⁰)…(x − α^(n−1)). */
function generateur(n: number): Uint8Array {
  let poly = [1];
  for (let i = 0; i < n; i++) {
    const suivant = new Array<number>(poly.length + 1).fill(0);
    for (let j = 0; j < poly.length; j++) {
      suivant[j] ^= poly[j];
      suivant[j + 1] ^= multiplier(poly[j], EXP[i]);
    }
    poly = suivant;
  }
  return Uint8Array.from(poly.slice(1));
}

/** Reed–Solomon remainder of the data codewords by the generator of `n` codewords. */
function correction(donnees: Uint8Array, n: number): Uint8Array {
  const gen = generateur(n);
  const reste = new Uint8Array(n);
  for (const octet of donnees) {
    const facteur = octet ^ reste[0];
    reste.copyWithin(0, 1);
    reste[n - 1] = 0;
    for (let j = 0; j < n; j++) reste[j] ^= multiplier(gen[j], facteur);
  }
  return reste;
}

export function choisirVersion(nombreOctets: number): number {
  const i = VERSIONS.findIndex((v) => v.donnees >= nombreOctets + 2);
  return i === -1 ? VERSIONS.length : i + 1;
}

/** Mode, count, bytes, terminator and pad codewords: the data codewords of the version. */
function motsDeDonnees(octets: Uint8Array, v: Version): { mots: Uint8Array; pris: number } {
  const pris = Math.min(octets.length, v.donnees - 2);
  const bits: number[] = [];
  const ajouter = (valeur: number, n: number) => {
    for (let i = n - 1; i >= 0; i--) bits.push((valeur >>> i) & 1);
  };
  ajouter(0b0100, 4);
  ajouter(pris, 8);
  for (let i = 0; i < pris; i++) ajouter(octets[i], 8);
  const capacite = v.donnees * 8;
  for (let i = 0; i < 4 && bits.length < capacite; i++) bits.push(0);
  while (bits.length % 8 !== 0) bits.push(0);
  const mots = new Uint8Array(v.donnees);
  let k = 0;
  for (; k * 8 < bits.length; k++) {
    let octet = 0;
    for (let b = 0; b < 8; b++) octet = (octet << 1) | bits[k * 8 + b];
    mots[k] = octet;
  }
  for (let bourrage = 0; k < v.donnees; k++, bourrage++) mots[k] = bourrage % 2 === 0 ? 236 : 17;
  return { mots, pris };
}

/** Blocks with their correction codewords, interleaved column by column. */
function sequenceFinale(mots: Uint8Array, v: Version): number[] {
  const parBloc = v.donnees / v.blocs;
  const blocs = Array.from({ length: v.blocs }, (_, b) => mots.subarray(b * parBloc, (b + 1) * parBloc));
  const corrections = blocs.map((b) => correction(b, v.correctionParBloc));
  const suite: number[] = [];
  for (let i = 0; i < parBloc; i++) for (const b of blocs) suite.push(b[i]);
  for (let i = 0; i < v.correctionParBloc; i++) for (const c of corrections) suite.push(c[i]);
  return suite;
}

class Grille {
  readonly sombre: Uint8Array;
  readonly reserve: Uint8Array;
  constructor(readonly taille: number) {
    this.sombre = new Uint8Array(taille * taille);
    this.reserve = new Uint8Array(taille * taille);
  }
  fixer(ligne: number, colonne: number, sombre: boolean): void {
    if (ligne < 0 || colonne < 0 || ligne >= this.taille || colonne >= this.taille) return;
    this.sombre[ligne * this.taille + colonne] = sombre ? 1 : 0;
    this.reserve[ligne * this.taille + colonne] = 1;
  }
  estReserve(ligne: number, colonne: number): boolean {
    return this.reserve[ligne * this.taille + colonne] === 1;
  }
}

function motifsFonction(g: Grille, numero: number, v: Version): void {
  const t = g.taille;
  // Finders with their separators (the ring at distance 4 is the white separator).
  for (const [l0, c0] of [
    [0, 0],
    [0, t - 7],
    [t - 7, 0],
  ]) {
    for (let dl = -1; dl <= 7; dl++) {
      for (let dc = -1; dc <= 7; dc++) {
        const d = Math.max(Math.abs(dl - 3), Math.abs(dc - 3));
        g.fixer(l0 + dl, c0 + dc, d !== 2 && d !== 4);
      }
    }
  }
  for (let i = 8; i < t - 8; i++) {
    g.fixer(6, i, i % 2 === 0);
    g.fixer(i, 6, i % 2 === 0);
  }
  const centres = v.alignements;
  for (const l of centres) {
    for (const c of centres) {
      const surFinder = (l === 6 && c === 6) || (l === 6 && c === t - 7) || (l === t - 7 && c === 6);
      if (surFinder) continue;
      for (let dl = -2; dl <= 2; dl++) {
        for (let dc = -2; dc <= 2; dc++) g.fixer(l + dl, c + dc, Math.max(Math.abs(dl), Math.abs(dc)) !== 1);
      }
    }
  }
  // Format areas, reserved now and written after the data.
  for (let i = 0; i <= 8; i++) {
    if (i === 6) continue;
    g.fixer(8, i, false);
    g.fixer(i, 8, false);
  }
  for (let i = 0; i < 8; i++) {
    g.fixer(8, t - 1 - i, false);
    g.fixer(t - 1 - i, 8, false);
  }
  g.fixer(t - 8, 8, true);
  const infoVersion = INFO_VERSION[numero];
  if (infoVersion !== undefined) {
    for (let i = 0; i < 18; i++) {
      const bit = ((infoVersion >>> i) & 1) === 1;
      const a = Math.floor(i / 3);
      const b = t - 11 + (i % 3);
      g.fixer(a, b, bit);
      g.fixer(b, a, bit);
    }
  }
}

function placerDonnees(g: Grille, suite: readonly number[]): void {
  const t = g.taille;
  const totalBits = suite.length * 8;
  let i = 0;
  let montee = true;
  for (let droite = t - 1; droite >= 1; droite -= 2) {
    if (droite === 6) droite = 5;
    for (let k = 0; k < t; k++) {
      const ligne = montee ? t - 1 - k : k;
      for (const colonne of [droite, droite - 1]) {
        if (g.estReserve(ligne, colonne)) continue;
        const bit = i < totalBits ? (suite[i >>> 3] >>> (7 - (i & 7))) & 1 : 0;
        i++;
        const masque = (ligne + colonne) % 2 === 0 ? 1 : 0;
        g.sombre[ligne * t + colonne] = bit ^ masque;
      }
    }
    montee = !montee;
  }
}

function placerFormat(g: Grille): void {
  const t = g.taille;
  for (let i = 0; i < 15; i++) {
    const bit = ((FORMAT_L_MASQUE_0 >>> i) & 1) === 1;
    const ligne = i < 6 ? i : i < 8 ? i + 1 : t - 15 + i;
    g.fixer(ligne, 8, bit);
    const colonne = i < 8 ? t - 1 - i : i === 8 ? 7 : 14 - i;
    g.fixer(8, colonne, bit);
  }
}

export interface SymboleQr {
  version: number;
  taille: number;
  /** Bytes actually carried (the text's UTF-8 bytes, cut to what the version holds). */
  octetsPris: number;
  /** Row-major, 1 for a dark module. */
  modules: Uint8Array;
}

export function construireSymboleQr(texte: string): SymboleQr {
  const octets = new TextEncoder().encode(texte);
  const numero = choisirVersion(octets.length);
  const v = VERSIONS[numero - 1];
  const { mots, pris } = motsDeDonnees(octets, v);
  const g = new Grille(v.taille);
  motifsFonction(g, numero, v);
  placerDonnees(g, sequenceFinale(mots, v));
  placerFormat(g);
  return { version: numero, taille: v.taille, octetsPris: pris, modules: g.sombre };
}

export function svgQr(s: SymboleQr, taillePixels: number): string {
  const cote = s.taille + 2 * MARGE;
  let chemin = '';
  for (let l = 0; l < s.taille; l++) {
    for (let c = 0; c < s.taille; c++) {
      if (s.modules[l * s.taille + c]) chemin += `M${c + MARGE},${l + MARGE}h1v1h-1z`;
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${taillePixels}" height="${taillePixels}" viewBox="0 0 ${cote} ${cote}" shape-rendering="crispEdges">` +
    `<rect width="${cote}" height="${cote}" fill="${COULEUR_FOND}"/>` +
    `<path d="${chemin}" fill="${COULEUR_MODULE}"/></svg>`
  );
}

/** The QR code of the text as an SVG image in a data URI, `taillePixels` wide and high. */
export function encoderQrSvg(texte: string, taillePixels: number = TAILLE_QR_PAR_DEFAUT): string {
  return PREFIXE_DATA_URI_SVG + encodeURIComponent(svgQr(construireSymboleQr(texte), taillePixels));
}
