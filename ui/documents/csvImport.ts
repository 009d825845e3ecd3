// Saving the rows of an imported file in batches, with the progress the screen shows, while the
// page keeps answering the user; the import stops between two batches when asked.
import { CodesAutomatiques } from '../core/codesAutomatiques';
import type { DescripteurModule } from '../core/catalogue';
import type { ValeursFiche } from '../core/fiche';
import { formaterNombreFrancais } from '../core/nombres';
import { finPhase } from '../core/phases';
import { messageColonnesIgnorees, type LignesCsv } from './csvLecture';

export interface DestinationImport {
  /** Saves new records in the order given; resolves to how many were saved (or queued while offline). */
  enregistrerLot(valeurs: ValeursFiche[]): Promise<number>;
  /** The module's records as they are now: automatic codes are chosen among the free ones. */
  existantes?(): Iterable<ValeursFiche>;
  /** Hears how many rows are done out of how many, after each batch and once at the end. */
  progression?(faites: number, total: number): void;
  /** Runs once after the last row (or the stop), before the count is shown (the list reloads there). */
  terminer?(): Promise<void>;
  /** True once the import must stop ("Annuler", or the session locked): no further batch is saved. */
  interrompu?(): boolean;
}

export interface BilanImport {
  total: number;
  /** Rows read and handed to the save, and rows saved. */
  lues: number;
  enregistrees: number;
  interrompu: boolean;
  /** Number cells that could not be read, left empty; the first one's row (as a spreadsheet numbers it) and column. */
  illisibles: number;
  premiereIllisible?: { ligne: number; colonne: string };
}

/** Longest stretch of reading rows before a batch is saved. */
const TRANCHE_MS = 20;
/** Rows in one batch (one transaction): the first batch, and the bounds the size moves within. */
const LOT_INITIAL = 250;
const LOT_MIN = 25;
const LOT_MAX = 500;
/**
 * The time a batch's save should take: a transaction's fixed cost is paid seldom while "Annuler"
 * still acts soon. Its copies into the store go by packets, one task each, so that the page keeps
 * answering whatever the batch's size; a slower batch halves the next one, a quick one lets it
 * grow.
 */
const LOT_CIBLE_MS = 200;

export function tailleLotSuivante(taille: number, dureeMs: number): number {
  if (dureeMs > 2 * LOT_CIBLE_MS) return Math.max(LOT_MIN, Math.floor(taille / 2));
  if (dureeMs < LOT_CIBLE_MS / 2) return Math.min(LOT_MAX, Math.ceil(taille * 1.5));
  return taille;
}

const laisserLaMain = (): Promise<void> => new Promise((ok) => setTimeout(ok, 0));

export const messageImportCsv = (nombre: number): string => `${nombre} ligne(s) importée(s) depuis le fichier CSV.`;

export const messageImportAnnule = (enregistrees: number, total: number): string =>
  `Import CSV annulé : ${formaterNombreFrancais(enregistrees, 0)} ligne(s) sur ${formaterNombreFrancais(total, 0)} enregistrée(s) ; elles sont conservées.`;

export const messageValeursIllisibles = (nombre: number, premiere: { ligne: number; colonne: string }): string =>
  `${nombre} valeur(s) illisible(s) laissée(s) vides (première : ligne ${premiere.ligne}, colonne « ${premiere.colonne} »).`;

/** The message shown after an import: the count, then what was ignored or left empty. */
export function messageBilanImport(bilan: BilanImport, lignes: Pick<LignesCsv, 'colonnesIgnorees'>): string {
  const parties = [bilan.interrompu ? messageImportAnnule(bilan.enregistrees, bilan.total) : messageImportCsv(bilan.enregistrees)];
  if (lignes.colonnesIgnorees.length > 0) parties.push(messageColonnesIgnorees(lignes.colonnesIgnorees));
  if (bilan.premiereIllisible) parties.push(messageValeursIllisibles(bilan.illisibles, bilan.premiereIllisible));
  return parties.join(' ');
}

export const texteProgressionCsv = (faites: number, total: number): string =>
  `Import CSV : ${formaterNombreFrancais(faites, 0)} / ${formaterNombreFrancais(total, 0)} ligne(s)…`;

/**
 * Saves the rows' records batch after batch, each batch after the previous one has finished,
 * yielding to the page between batches. A batch's refusal or failure costs its rows only.
 */
export async function enregistrerLignes(
  module: DescripteurModule,
  lignes: LignesCsv,
  destination: DestinationImport,
): Promise<BilanImport> {
  const total = lignes.nombre;
  const codes = new CodesAutomatiques(module, destination.existantes?.() ?? []);
  const bilan: BilanImport = { total, lues: 0, enregistrees: 0, interrompu: false, illisibles: 0 };
  destination.progression?.(0, total);
  let taille = LOT_INITIAL;
  while (bilan.lues < total) {
    if (destination.interrompu?.()) {
      bilan.interrompu = true;
      break;
    }
    const lot: ValeursFiche[] = [];
    const debut = performance.now();
    while (bilan.lues < total && lot.length < taille && performance.now() - debut < TRANCHE_MS) {
      const { fiche, illisibles } = lignes.ligne(bilan.lues, codes);
      if (illisibles.length > 0) {
        bilan.illisibles += illisibles.length;
        bilan.premiereIllisible ??= { ligne: bilan.lues + 2, colonne: lignes.entete[illisibles[0]] };
      }
      lot.push(fiche);
      bilan.lues++;
    }
    const debutSauvegarde = finPhase('import:lecture', debut);
    try {
      bilan.enregistrees += await destination.enregistrerLot(lot);
    } catch {
      // A batch whose save fails is not counted; the next ones go on.
    }
    const finSauvegarde = finPhase('import:sauvegarde', debutSauvegarde);
    if (lot.length >= taille) taille = tailleLotSuivante(taille, finSauvegarde - debutSauvegarde);
    destination.progression?.(bilan.lues, total);
    await laisserLaMain();
    finPhase('import:pause', finSauvegarde);
  }
  return bilan;
}
