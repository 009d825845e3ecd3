// Cells and rows of the CSV files: quoting on the way out, reading on the way in, and the
// apostrophe that keeps a typed text from being run as a formula by a spreadsheet program.

export const SEPARATEUR_CSV = ';' as const;
export const FIN_LIGNE_CSV = '\r\n';
export const MARQUE_ORDRE_OCTETS = '\uFEFF';

/** A spreadsheet runs a cell starting with one of these characters as a formula. */
const DEBUT_FORMULE = /^'*[=+\-@\t\r]/;
/** A plain number: a spreadsheet reads it as a number, never as a formula. */
const NOMBRE_SIMPLE = /^[+-]?\d+(?:[.,]\d+)?$/;
const A_GUILLEMETER = /[;"\r\n]/;
const APOSTROPHE = "'";

/**
 * The text a spreadsheet shows as typed: one apostrophe before a text that would start a
 * formula (or before such a text already protected by apostrophes, so that reading it back
 * gives the same text). Numbers are left as they are.
 */
function protegerFormule(texte: string): string {
  return DEBUT_FORMULE.test(texte) && !NOMBRE_SIMPLE.test(texte) ? APOSTROPHE + texte : texte;
}

/** Removes the apostrophe `protegerFormule` puts in front of a formula-like text. */
export function retirerProtectionFormule(cellule: string): string {
  return cellule.startsWith(APOSTROPHE) && DEBUT_FORMULE.test(cellule.slice(1)) ? cellule.slice(1) : cellule;
}

/** One exported cell: the stored value as text, protected, and quoted when it holds ";", a quote, CR or LF. */
export function champCsv(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '';
  const texte = typeof valeur === 'number' ? String(valeur) : protegerFormule(String(valeur));
  return A_GUILLEMETER.test(texte) ? `"${texte.replaceAll('"', '""')}"` : texte;
}

const sansEspacesAuxBords = (texte: string): string => texte.replace(/^ +| +$/g, '');

/** True when `texte` from `debut` to `fin` holds only spaces: a quote there opens a quoted value. */
function debutDeCellule(texte: string, debut: number, fin: number): boolean {
  for (let i = debut; i < fin; i++) if (texte[i] !== ' ') return false;
  return true;
}

/**
 * The cells of one row. A double quote opens a quoted value only at the start of a cell (after
 * spaces at most); inside it, two quotes give one and a single quote closes it. A quote anywhere
 * else is text. Each cell is trimmed of the spaces at its ends and loses the apostrophe that
 * protected a formula-like text.
 */
export function lireLigneCsv(ligne: string, separateur: string): string[] {
  const cellules: string[] = [];
  let courante = '';
  let entreGuillemets = false;
  const terminer = () => {
    cellules.push(retirerProtectionFormule(sansEspacesAuxBords(courante)));
    courante = '';
  };
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne[i];
    if (entreGuillemets) {
      if (c !== '"') courante += c;
      else if (ligne[i + 1] === '"') {
        courante += '"';
        i++;
      } else entreGuillemets = false;
    } else if (c === '"' && debutDeCellule(courante, 0, courante.length)) {
      courante = '';
      entreGuillemets = true;
    } else if (c === separateur) terminer();
    else courante += c;
  }
  terminer();
  return cellules;
}

const estBlanche = (ligne: string): boolean => ligne.trim() === '';

/** ";" when the header line holds one, otherwise ",". */
export const separateurEntete = (entete: string): ';' | ',' => (entete.includes(SEPARATEUR_CSV) ? SEPARATEUR_CSV : ',');

/** The separator of a file's text, chosen from its first line that is not blank. */
export function separateurDuTexte(texte: string): ';' | ',' {
  const premiere = texte.split('\n', 8).find((l) => !estBlanche(l)) ?? '';
  return separateurEntete(premiere);
}

/** A splitting of a file's text into rows that can stop between two marks and go on later. */
function decoupeur(texte: string, separateur: ';' | ',') {
  const corps = texte.startsWith(MARQUE_ORDRE_OCTETS) ? texte.slice(1) : texte;
  const lignes: string[] = [];
  const ajouter = (ligne: string) => {
    const sansCr = ligne.endsWith('\r') ? ligne.slice(0, -1) : ligne;
    if (!estBlanche(sansCr)) lignes.push(sansCr);
  };
  let debut = 0;
  let debutCellule = 0;
  let entreGuillemets = false;
  // Jumps from one quote, separator or line feed to the next: a long file is split in one quick pass.
  const marques = separateur === ',' ? /[",\n]/g : /[";\n]/g;
  /** Goes on until the end (true) or until `continuer` says to stop (false), asked every few thousand marks. */
  const avancer = (continuer: () => boolean): boolean => {
    let n = 0;
    for (let m = marques.exec(corps); m !== null; m = marques.exec(corps)) {
      if ((++n & 0xfff) === 0 && !continuer()) {
        // This mark is read again when splitting goes on.
        marques.lastIndex = m.index;
        return false;
      }
      const c = m[0];
      if (entreGuillemets) {
        // A doubled quote is one quote of the text; a single one closes the value.
        if (c !== '"') continue;
        if (corps[m.index + 1] === '"') marques.lastIndex = m.index + 2;
        else entreGuillemets = false;
      } else if (c === '"') {
        entreGuillemets = debutDeCellule(corps, debutCellule, m.index);
      } else if (c === '\n') {
        ajouter(corps.slice(debut, m.index));
        debut = debutCellule = m.index + 1;
      } else debutCellule = m.index + 1;
    }
    if (entreGuillemets) for (const ligne of corps.slice(debut).split('\n')) ajouter(ligne);
    else ajouter(corps.slice(debut));
    return true;
  };
  return { lignes, avancer };
}

/**
 * The rows of a file's text, without the byte-order mark and the blank lines. A row ends at LF
 * or CR LF, except inside a quoted value (one opened by a quote at the start of a cell), so that
 * a multi-line note written by the export comes back whole; a quote elsewhere in a cell is text
 * and never joins rows. A quoted value left open at the end of the file ends its row at the next
 * line break.
 */
export function decouperLignesCsv(texte: string, separateur: ';' | ',' = separateurDuTexte(texte)): string[] {
  const d = decoupeur(texte, separateur);
  d.avancer(() => true);
  return d.lignes;
}

/** Longest stretch of splitting between two yields to the page. */
const TRANCHE_DECOUPE_MS = 25;

/** The same rows as `decouperLignesCsv`, split a slice at a time with `pause` awaited between slices. */
export async function decouperLignesCsvParTranches(
  texte: string,
  separateur: ';' | ',',
  pause: () => Promise<void>,
  trancheMs = TRANCHE_DECOUPE_MS,
): Promise<string[]> {
  const d = decoupeur(texte, separateur);
  for (;;) {
    const debut = performance.now();
    if (d.avancer(() => performance.now() - debut < trancheMs)) return d.lignes;
    await pause();
  }
}
