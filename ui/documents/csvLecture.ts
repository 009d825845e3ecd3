// A chosen CSV file read into new records of a module: header matched to the fields by key or
// label, numbers converted, computed and automatic values filled in. Nothing else is checked.
import {
  appliquerCalculs,
  genererCode,
  type DescripteurChamp,
  type DescripteurModule,
} from '../core/catalogue';
import { aujourdhui } from '../core/dates';
import type { ValeursFiche } from '../core/fiche';
import { decouperLignesCsv, lireLigneCsv, separateurEntete } from './csvCellules';

/** Larger files are refused before they are read (about 50,000 rows of a register). */
export const TAILLE_MAX_CSV = 16 * 1024 * 1024;

export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_ILLISIBLE = "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";
export const MESSAGE_CSV_TROP_GROS = `Fichier CSV trop volumineux : ${TAILLE_MAX_CSV / 1024 / 1024} Mo au plus.`;

/** The data rows of a file; each becomes its record when asked for, so that a long file is read bit by bit. */
export interface LignesCsv {
  readonly nombre: number;
  fiche(rang: number): ValeursFiche;
}

export type LectureCsv = { ok: true; lignes: LignesCsv } | { ok: false; message: string };

/** A number cell: white space removed, the first comma as the decimal point; anything unreadable is 0. */
export function nombreCsv(cellule: string): number {
  const n = Number(cellule.replace(/\s/g, '').replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

/** The field each header cell feeds: the first whose key or label, in lower case, equals the cell in lower case. */
export function champsDesColonnes(module: DescripteurModule, entete: readonly string[]): (DescripteurChamp | undefined)[] {
  return entete.map((cellule) => {
    const cherche = cellule.toLowerCase();
    return module.champs.find((c) => c.cle.toLowerCase() === cherche || c.libelle.toLowerCase() === cherche);
  });
}

const estVide = (v: unknown): boolean => v === undefined || v === null || String(v).trim() === '';

function valeurAutomatique(champ: DescripteurChamp, maintenant: Date): string | undefined {
  if (champ.auto?.genre === 'aujourdhui') return aujourdhui(maintenant);
  if (champ.auto?.genre === 'code') return genererCode(champ.auto.prefixe, maintenant);
  return undefined;
}

/** One new record from one data row; a later column feeding the same field wins. */
export function ficheDepuisCellules(
  module: DescripteurModule,
  champs: readonly (DescripteurChamp | undefined)[],
  cellules: readonly string[],
  maintenant: Date = new Date(),
): ValeursFiche {
  const fiche: ValeursFiche = { est_exemple: false };
  const n = Math.min(champs.length, cellules.length);
  for (let i = 0; i < n; i++) {
    const champ = champs[i];
    if (!champ) continue;
    fiche[champ.cle] = champ.type === 'entier' || champ.type === 'montant' ? nombreCsv(cellules[i]) : cellules[i];
  }
  for (const champ of module.champs) {
    if (champ.type === 'calcule' || !estVide(fiche[champ.cle])) continue;
    const auto = valeurAutomatique(champ, maintenant);
    if (auto !== undefined) fiche[champ.cle] = auto;
  }
  return appliquerCalculs(module, fiche);
}

/** The data rows a file's text holds, or the message saying why there are none. `maintenant` defaults to each row's own time. */
export function lignesDepuisTexte(module: DescripteurModule, texte: string, maintenant?: Date): LectureCsv {
  const lignes = decouperLignesCsv(texte);
  if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE };
  const separateur = separateurEntete(lignes[0]);
  const champs = champsDesColonnes(module, lireLigneCsv(lignes[0], separateur));
  return {
    ok: true,
    lignes: {
      nombre: lignes.length - 1,
      fiche: (rang) => ficheDepuisCellules(module, champs, lireLigneCsv(lignes[rang + 1], separateur), maintenant ?? new Date()),
    },
  };
}

/** Reads a chosen file: bounded in size, strict UTF-8 (a file saved in another encoding is refused). */
export async function lireFichierCsv(module: DescripteurModule, fichier: Blob, maintenant?: Date): Promise<LectureCsv> {
  if (fichier.size > TAILLE_MAX_CSV) return { ok: false, message: MESSAGE_CSV_TROP_GROS };
  try {
    const texte = new TextDecoder('utf-8', { fatal: true }).decode(await fichier.arrayBuffer());
    return lignesDepuisTexte(module, texte, maintenant);
  } catch {
    return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  }
}
