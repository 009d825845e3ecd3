// A chosen CSV file read into new records of a module: header matched to the fields by key or
// label, numbers read as a French spreadsheet writes them, computed and automatic values filled
// in. Required fields, dates and choice lists are not checked.
import { appliquerCalculs, type DescripteurChamp, type DescripteurModule } from '../core/catalogue';
import { CodesAutomatiques } from '../core/codesAutomatiques';
import { aujourdhui } from '../core/dates';
import type { ValeursFiche } from '../core/fiche';
import { laisserLaMain } from '../core/tranches';
import { decouperLignesCsv, decouperLignesCsvParTranches, lireLigneCsv, separateurDuTexte } from './csvCellules';

/** Larger files are refused before they are read (about 50,000 rows of a register). */
export const TAILLE_MAX_CSV = 16 * 1024 * 1024;

export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_ILLISIBLE = "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";
export const MESSAGE_CSV_TROP_GROS = `Fichier CSV trop volumineux : ${TAILLE_MAX_CSV / 1024 / 1024} Mo au plus.`;

/** One data row read: its record, and the columns (by position) whose number could not be read. */
export interface LigneLue {
  fiche: ValeursFiche;
  illisibles: readonly number[];
}

/** The data rows of a file; each becomes its record when asked for, so that a long file is read bit by bit. */
export interface LignesCsv {
  readonly nombre: number;
  /** The header's cells, as written. */
  readonly entete: readonly string[];
  /** Header cells that feed no field of the module. */
  readonly colonnesIgnorees: readonly string[];
  /** The row of rank `rang` (0 for the first data row); `codes` keeps automatic codes unique. */
  ligne(rang: number, codes?: CodesAutomatiques): LigneLue;
}

export type LectureCsv = { ok: true; lignes: LignesCsv } | { ok: false; message: string };

/** Group separators a spreadsheet writes: spaces, no-break space, narrow no-break space. */
const ESPACES = /[\s\u00A0\u202F]/g;
/** Digits grouped by three with "." or with ",". */
const GROUPES_POINT = /^\d{1,3}(?:\.\d{3})+$/;
const GROUPES_VIRGULE = /^\d{1,3}(?:,\d{3})+$/;
const DECIMAL = /^\d+(?:\.\d+)?$/;

/**
 * A number cell as a French spreadsheet writes it: `1 234,56`, `1234,56`, `1.234,56` (and
 * `1,234.56`, `10.5`, `-5000`). Spaces of any kind are removed; when both "." and "," occur the
 * last one is the decimal mark and the other must group digits by three; a lone "," is the
 * decimal mark. An empty cell is 0; a cell that still cannot be read gives null.
 */
export function nombreCsv(cellule: string): number | null {
  let t = cellule.replace(ESPACES, '');
  if (t === '') return 0;
  let signe = 1;
  if (t[0] === '-' || t[0] === '+') {
    if (t[0] === '-') signe = -1;
    t = t.slice(1);
  }
  const virgule = t.lastIndexOf(',');
  const point = t.lastIndexOf('.');
  let entier = t;
  let decimales = '';
  if (virgule >= 0 && point >= 0) {
    const marque = virgule > point ? virgule : point;
    entier = t.slice(0, marque);
    decimales = t.slice(marque + 1);
    if (!(virgule > point ? GROUPES_POINT : GROUPES_VIRGULE).test(entier)) return null;
    entier = entier.replace(/[.,]/g, '');
  } else if (virgule >= 0) {
    if (t.indexOf(',') !== virgule) return null;
    entier = t.slice(0, virgule);
    decimales = t.slice(virgule + 1);
  } else if (point >= 0 && t.indexOf('.') !== point) {
    if (!GROUPES_POINT.test(t)) return null;
    entier = t.replace(/\./g, '');
  }
  const texte = decimales === '' ? entier : `${entier}.${decimales}`;
  if (!DECIMAL.test(texte)) return null;
  const n = signe * Number(texte);
  return Number.isFinite(n) ? n : null;
}

/** The field each header cell feeds: the first whose key or label, in lower case, equals the cell in lower case. */
export function champsDesColonnes(module: DescripteurModule, entete: readonly string[]): (DescripteurChamp | undefined)[] {
  return entete.map((cellule) => {
    const cherche = cellule.toLowerCase();
    return module.champs.find((c) => c.cle.toLowerCase() === cherche || c.libelle.toLowerCase() === cherche);
  });
}

const estVide = (v: unknown): boolean => v === undefined || v === null || String(v).trim() === '';

function valeurAutomatique(champ: DescripteurChamp, maintenant: Date, codes: CodesAutomatiques): string | undefined {
  if (champ.auto?.genre === 'aujourdhui') return aujourdhui(maintenant);
  if (champ.auto?.genre === 'code') return codes.nouveau(champ.auto.prefixe, maintenant);
  return undefined;
}

/**
 * One new record from one data row; a later column feeding the same field wins. A number that
 * cannot be read leaves its field empty and its column is listed in `illisibles`.
 */
export function ficheDepuisCellules(
  module: DescripteurModule,
  champs: readonly (DescripteurChamp | undefined)[],
  cellules: readonly string[],
  maintenant: Date = new Date(),
  codes: CodesAutomatiques = new CodesAutomatiques(module),
): LigneLue {
  const fiche: ValeursFiche = { est_exemple: false };
  const illisibles: number[] = [];
  const n = Math.min(champs.length, cellules.length);
  for (let i = 0; i < n; i++) {
    const champ = champs[i];
    if (!champ) continue;
    if (champ.type !== 'entier' && champ.type !== 'montant') {
      fiche[champ.cle] = cellules[i];
      continue;
    }
    const nombre = nombreCsv(cellules[i]);
    if (nombre === null) {
      illisibles.push(i);
      delete fiche[champ.cle];
    } else fiche[champ.cle] = nombre;
  }
  for (const champ of module.champs) {
    if (champ.type === 'calcule' || !estVide(fiche[champ.cle])) continue;
    const auto = valeurAutomatique(champ, maintenant, codes);
    if (auto !== undefined) fiche[champ.cle] = auto;
  }
  return { fiche: appliquerCalculs(module, fiche), illisibles };
}

/**
 * The data rows a file's text holds, or the message saying why there are none or why the
 * header does not fit the module. `maintenant` defaults to each row's own time.
 */
export function lignesDepuisTexte(module: DescripteurModule, texte: string, maintenant?: Date): LectureCsv {
  const separateur = separateurDuTexte(texte);
  return lectureDesLignes(module, decouperLignesCsv(texte, separateur), separateur, maintenant);
}

/** The reading of a file's rows (header first) once its text is split. */
function lectureDesLignes(module: DescripteurModule, lignes: readonly string[], separateur: ';' | ',', maintenant?: Date): LectureCsv {
  if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE };
  const entete = lireLigneCsv(lignes[0], separateur);
  const champs = champsDesColonnes(module, entete);
  if (champs.every((c) => c === undefined)) return { ok: false, message: messageAucuneColonne(entete) };
  const parDefaut = new CodesAutomatiques(module);
  return {
    ok: true,
    lignes: {
      nombre: lignes.length - 1,
      entete,
      colonnesIgnorees: entete.filter((_, i) => champs[i] === undefined),
      ligne: (rang, codes = parDefaut) =>
        ficheDepuisCellules(module, champs, lireLigneCsv(lignes[rang + 1], separateur), maintenant ?? new Date(), codes),
    },
  };
}

const listeColonnes = (colonnes: readonly string[]): string =>
  colonnes.map((c) => `« ${c.length > 40 ? `${c.slice(0, 40)}…` : c} »`).slice(0, 8).join(', ') + (colonnes.length > 8 ? '…' : '');

/** The refusal of a file whose header names no field of the module. */
export const messageAucuneColonne = (entete: readonly string[]): string =>
  `${MESSAGE_CSV_ILLISIBLE} Aucune colonne ne correspond aux champs de ce module (colonnes lues : ${listeColonnes(entete)}).`;

/** Said after an import when some header cells matched no field. */
export const messageColonnesIgnorees = (colonnes: readonly string[]): string =>
  `Colonne(s) ignorée(s), sans champ correspondant : ${listeColonnes(colonnes)}.`;

/** Reads a chosen file: bounded in size, strict UTF-8 (a file saved in another encoding is refused). */
export async function lireFichierCsv(module: DescripteurModule, fichier: Blob, maintenant?: Date): Promise<LectureCsv> {
  if (fichier.size > TAILLE_MAX_CSV) return { ok: false, message: MESSAGE_CSV_TROP_GROS };
  try {
    const texte = new TextDecoder('utf-8', { fatal: true }).decode(await fichier.arrayBuffer());
    // A large file is split a slice at a time: the page keeps answering meanwhile.
    const separateur = separateurDuTexte(texte);
    return lectureDesLignes(module, await decouperLignesCsvParTranches(texte, separateur, laisserLaMain), separateur, maintenant);
  } catch {
    return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  }
}
