// A chosen CSV file read into new records of a module: header matched to the fields by key or
// label, numbers read as a French spreadsheet writes them (the form's own reading), computed and
// automatic values filled in. A row of empty cells gives no record, and a decimal part in a
// whole-number field is marked for refusal. Required fields, dates and choice lists are not checked.
import { appliquerCalculs, type DescripteurChamp, type DescripteurModule } from '../core/catalogue';
import { CodesAutomatiques } from '../core/codesAutomatiques';
import { aujourdhui } from '../core/dates';
import type { ValeursFiche } from '../core/fiche';
import { lireNombreFrancais } from '../core/nombres';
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
  /** Columns holding a number with a decimal part where a whole one is expected: the row is refused. */
  decimales?: readonly number[];
  /** Every cell empty or spaces only (a spreadsheet's blank row): no record comes of it. */
  vide?: boolean;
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

/** A number cell as a French spreadsheet writes it (see `lireNombreFrancais`); an empty cell is 0; null when unreadable. */
export function nombreCsv(cellule: string): number | null {
  const lecture = lireNombreFrancais(cellule);
  if (lecture.genre === 'vide') return 0;
  return lecture.genre === 'illisible' ? null : lecture.valeur;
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
  if (cellules.every((c) => c.trim() === '')) return { fiche: {}, illisibles: [], vide: true };
  const fiche: ValeursFiche = { est_exemple: false };
  const illisibles: number[] = [];
  const decimales: number[] = [];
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
    } else {
      // The same rule as the form: whole numbers only, a decimal part refuses the row.
      if (!Number.isInteger(nombre)) decimales.push(i);
      fiche[champ.cle] = nombre;
    }
  }
  for (const champ of module.champs) {
    if (champ.type === 'calcule' || !estVide(fiche[champ.cle])) continue;
    const auto = valeurAutomatique(champ, maintenant, codes);
    if (auto !== undefined) fiche[champ.cle] = auto;
  }
  return { fiche: appliquerCalculs(module, fiche), illisibles, ...(decimales.length > 0 ? { decimales } : {}) };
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
  colonnes
    .map((c) => `« ${c.length > 40 ? `${c.slice(0, 40)}…` : c} »`)
    .slice(0, 8)
    .join(', ') + (colonnes.length > 8 ? '…' : '');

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
