// Shortens the drawing operators of a PDF page as the PDF builder writes them: one operator a
// line, every drawing restating its whole graphics state and colour, every word in a text object
// of its own placed at full precision. The page draws the same:
// - a state or colour operator that sets what is already in force is left out;
// - a fill or stroke with no path (what the builder writes before each word) is left out;
// - text objects that follow each other under the same transformation become one, and the
//   state set between them is restored after the last one, as it was in force there;
// - inside a text object, a word is placed relative to the previous one (Td) rather than anew;
// - coordinates keep 1/1,000 pt, colour components 1/10,000 (finer than 8 bits).
// Operators it does not know are kept as they are, and its state knowledge starts afresh there.

/** Operators setting one graphics state value each, with the key they set. */
const ETAT: Record<string, string> = {
  w: 'w',
  J: 'J',
  j: 'j',
  M: 'M',
  d: 'd',
  ri: 'ri',
  i: 'i',
  gs: 'gs',
  cs: 'cs',
  CS: 'CS',
  scn: 'scn',
  SCN: 'SCN',
  sc: 'scn',
  SC: 'SCN',
  Tf: 'Tf',
};
/** Keys in the order they are restated (a colour space before its colour). */
const ORDRE_ETAT = ['gs', 'w', 'J', 'j', 'M', 'd', 'ri', 'i', 'cs', 'scn', 'CS', 'SCN', 'Tf'];
const CONSTRUCTION = new Set(['m', 'l', 'c', 'v', 'y', 're', 'h']);
const PEINTURE = new Set(['f', 'F', 'f*', 'S', 's', 'B', 'B*', 'b', 'b*', 'n']);
/** Operands kept to 1/1,000 pt. */
const CHIFFRES_POSITION = 3;
const PAS_POSITION = 10 ** CHIFFRES_POSITION;
const GEOMETRIE = new Set(['m', 'l', 'c', 'v', 'y', 're', 'Tm', 'Td', 'w']);
const COULEUR = new Set(['scn', 'SCN', 'sc', 'SC', 'rg', 'RG', 'g', 'G', 'k', 'K']);
/** Operators allowed between text objects that are joined (state and colour only). */
const ENTRE_TEXTES = new Set([...Object.keys(ETAT).filter((o) => o !== 'Tf'), 'rg', 'RG', 'g', 'G', 'k', 'K']);

interface Ligne {
  op: string;
  operandes: string;
}

function decouper(ligne: string): Ligne {
  const i = ligne.lastIndexOf(' ');
  return i < 0 ? { op: ligne, operandes: '' } : { op: ligne.slice(i + 1), operandes: ligne.slice(0, i) };
}

const texteLigne = (l: Ligne): string => (l.operandes ? `${l.operandes} ${l.op}` : l.op);

function arrondi(v: number, pas: number): string {
  const r = Math.round(v * pas) / pas;
  return String(r === 0 ? 0 : r);
}

const DECIMAL = /-?\d*\.\d+/g;
/** A number with more decimals than 3 or 4 (the precisions used here). */
const LONGS: Record<number, RegExp> = { 3: /\.\d{4}/, 4: /\.\d{5}/ };

/** Numbers already rounded, by number of decimals kept: a page repeats the same few values. */
const dejaArrondis = new Map<number, Map<string, string>>();

/** Rounds the numbers written with more decimals than `chiffres`; the others are left as they are. */
function arrondirOperandes(operandes: string, chiffres: number): string {
  if (!LONGS[chiffres]?.test(operandes)) return operandes;
  let connus = dejaArrondis.get(chiffres);
  if (!connus || connus.size > 100_000) dejaArrondis.set(chiffres, (connus = new Map()));
  const table = connus;
  const pas = 10 ** chiffres;
  return operandes.replace(DECIMAL, (t) => {
    if (t.length - t.indexOf('.') - 1 <= chiffres) return t;
    let r = table.get(t);
    if (r === undefined) table.set(t, (r = arrondi(Number(t), pas)));
    return r;
  });
}

function arrondirLigne(l: Ligne): Ligne {
  if (GEOMETRIE.has(l.op)) return { op: l.op, operandes: arrondirOperandes(l.operandes, CHIFFRES_POSITION) };
  if (COULEUR.has(l.op)) return { op: l.op, operandes: arrondirOperandes(l.operandes, 4) };
  return l;
}

/** Operators that may stand inside a text object as the builder writes it. */
const DANS_TEXTE = new Set(['Tm', 'Td', 'TD', 'T*', 'Tf', 'TJ', 'Tj', 'Tc', 'Tw', 'Tz', 'TL', 'Ts', 'Tr']);

/** Where the text object opened at i (q, cm, BT, text operators, ET, Q) ends: the index of its Q, or -1. */
function finTexte(lignes: readonly Ligne[], i: number): number {
  if (lignes[i]?.op !== 'q' || lignes[i + 1]?.op !== 'cm' || lignes[i + 2]?.op !== 'BT') return -1;
  let k = i + 3;
  while (k < lignes.length && DANS_TEXTE.has(lignes[k].op)) k++;
  return lignes[k]?.op === 'ET' && lignes[k + 1]?.op === 'Q' ? k + 1 : -1;
}

/** Joins text objects that follow each other under the same transformation. */
function joindreTextes(lignes: readonly Ligne[]): Ligne[] {
  const sortie: Ligne[] = [];
  let i = 0;
  while (i < lignes.length) {
    let fin = finTexte(lignes, i);
    if (fin < 0) {
      sortie.push(lignes[i]);
      i++;
      continue;
    }
    const cm = lignes[i + 1].operandes;
    // State set between the joined objects, restated once the last one is closed.
    const entre = new Map<string, Ligne>();
    // The first object without its ET and Q.
    for (let k = i; k < fin - 1; k++) sortie.push(lignes[k]);
    for (;;) {
      let j = fin + 1;
      while (j < lignes.length && (ENTRE_TEXTES.has(lignes[j].op) || (PEINTURE.has(lignes[j].op) && lignes[j].operandes === ''))) j++;
      const suivant = finTexte(lignes, j);
      if (suivant < 0 || lignes[j + 1].operandes !== cm) break;
      for (let k = fin + 1; k < j; k++) {
        const e = lignes[k];
        // A fill or stroke here has no path (a text object leaves none): it paints nothing.
        if (PEINTURE.has(e.op)) continue;
        sortie.push(e);
        const cle = ETAT[e.op] ?? e.op;
        entre.set(cle, e);
        if (cle === 'cs') entre.delete('scn');
        if (cle === 'CS') entre.delete('SCN');
      }
      // The next object's text operators, without its q, cm, BT, ET and Q.
      for (let k = j + 3; k < suivant - 1; k++) sortie.push(lignes[k]);
      fin = suivant;
    }
    sortie.push(lignes[fin - 1], lignes[fin]);
    for (const [, e] of [...entre.entries()].sort(([a], [b]) => rang(a) - rang(b))) sortie.push(e);
    i = fin + 1;
  }
  return sortie;
}

function rang(cle: string): number {
  const r = ORDRE_ETAT.indexOf(cle);
  return r < 0 ? ORDRE_ETAT.length : r;
}

/** Leaves out what sets the state already in force and paints with no path. */
function retirerRedites(lignes: Ligne[]): Ligne[] {
  const sortie: Ligne[] = [];
  let etat = new Map<string, string>();
  const pile: Map<string, string>[] = [];
  let chemin = false;
  for (const l of lignes) {
    const cle = ETAT[l.op];
    if (cle) {
      if (etat.get(cle) === l.operandes) continue;
      etat.set(cle, l.operandes);
      // Setting a colour space also sets its initial colour.
      if (cle === 'cs') etat.delete('scn');
      if (cle === 'CS') etat.delete('SCN');
    } else if (l.op === 'q') {
      pile.push(new Map(etat));
    } else if (l.op === 'Q') {
      etat = pile.pop() ?? new Map();
    } else if (CONSTRUCTION.has(l.op)) {
      chemin = true;
    } else if (PEINTURE.has(l.op)) {
      if (!chemin) continue;
      chemin = false;
    } else if (
      l.op === 'W' ||
      l.op === 'W*' ||
      l.op === 'BT' ||
      l.op === 'ET' ||
      l.op === 'cm' ||
      l.op === 'Tm' ||
      l.op === 'TJ' ||
      l.op === 'Tj'
    ) {
      // Known operators that leave the tracked values alone.
    } else if (COULEUR.has(l.op)) {
      // A colour set another way: the fill or stroke colour is no longer known.
      etat.delete(l.op === l.op.toLowerCase() ? 'scn' : 'SCN');
      etat.delete(l.op === l.op.toLowerCase() ? 'cs' : 'CS');
    } else {
      etat = new Map();
      chemin = true;
    }
    sortie.push(l);
  }
  return sortie;
}

const point = (l: Ligne | undefined, op: string): [number, number] | null => {
  if (l?.op !== op) return null;
  const t = l.operandes.split(' ');
  return t.length === 2 ? [Number(t[0]), Number(t[1])] : null;
};

/** The straight segment stroked alone at i (m, l, S), as [from, to], or null. */
function segment(lignes: readonly Ligne[], i: number): [[number, number], [number, number]] | null {
  const de = point(lignes[i], 'm');
  const a = point(lignes[i + 1], 'l');
  return de && a && lignes[i + 2]?.op === 'S' && lignes[i + 2].operandes === '' ? [de, a] : null;
}

const memeSens = (a: number, b: number, c: number): boolean => (a < b && b < c) || (a > b && b > c);

/**
 * Strokes two straight segments that follow each other with nothing between, on one line and
 * end to end, as one: with butt caps and no dash the two meet exactly, so one drawn line covers
 * the same points (table borders are written a cell at a time).
 */
function joindreTraits(lignes: readonly Ligne[]): Ligne[] {
  const sortie: Ligne[] = [];
  let style = { J: '0', d: '[] 0' };
  const pile: (typeof style)[] = [];
  let i = 0;
  while (i < lignes.length) {
    const l = lignes[i];
    if (l.op === 'J' || l.op === 'd') style = { ...style, [l.op]: l.operandes };
    else if (l.op === 'q') pile.push(style);
    else if (l.op === 'Q') style = pile.pop() ?? { J: '0', d: '[] 0' };
    // Cheap test first: this segment starts where the one just stroked ends.
    const enchaine = l.op === 'm' && sortie[sortie.length - 1]?.op === 'S' && sortie[sortie.length - 2]?.operandes === l.operandes;
    const avant = enchaine ? segment(sortie, sortie.length - 3) : null;
    const celui = avant ? segment(lignes, i) : null;
    if (avant && celui && style.J === '0' && style.d === '[] 0' && avant[1][0] === celui[0][0] && avant[1][1] === celui[0][1]) {
      const [[x0, y0], [x1, y1]] = avant;
      const [x2, y2] = celui[1];
      const horizontal = y0 === y1 && y1 === y2 && memeSens(x0, x1, x2);
      const vertical = x0 === x1 && x1 === x2 && memeSens(y0, y1, y2);
      if (horizontal || vertical) {
        sortie[sortie.length - 2] = lignes[i + 1];
        i += 3;
        continue;
      }
    }
    sortie.push(l);
    i++;
  }
  return sortie;
}

/** Inside a text object, places each translation-only Tm after the first relative to the one before. */
function placementsRelatifs(lignes: Ligne[]): Ligne[] {
  let precedent: [number, number] | null = null;
  return lignes.map((l) => {
    if (l.op === 'BT' || l.op === 'ET') {
      precedent = null;
      return l;
    }
    if (l.op === 'Td' || l.op === 'TD' || l.op === 'T*' || l.op === "'" || l.op === '"') {
      precedent = null;
      return l;
    }
    if (l.op !== 'Tm') return l;
    const t = l.operandes.split(' ');
    if (t.length !== 6 || t[0] !== '1' || t[1] !== '0' || t[2] !== '0' || t[3] !== '1') {
      precedent = null;
      return l;
    }
    const x = Number(t[4]);
    const y = Number(t[5]);
    const avant = precedent;
    precedent = [x, y];
    if (!avant) return l;
    return { op: 'Td', operandes: `${arrondi(x - avant[0], PAS_POSITION)} ${arrondi(y - avant[1], PAS_POSITION)}` };
  });
}

/** The page's operators, shorter and drawing the same. */
export function compacterContenu(source: string): string {
  const lignes: Ligne[] = [];
  for (const l of source.split('\n')) if (l.length > 0) lignes.push(decouper(l));
  // Rounded last, on what is left: segments are joined on their endpoints as written.
  const compact = placementsRelatifs(joindreTraits(retirerRedites(joindreTextes(lignes))).map(arrondirLigne));
  return compact.map(texteLigne).join('\n') + '\n';
}
