// Saving the rows of an imported file in batches, with the progress the screen shows, while the
// page keeps answering the user; the import stops between two batches when asked.
import { CodesAutomatiques } from '../core/codesAutomatiques';
import type { DescripteurModule } from '../core/catalogue';
import { raisonEchecEcriture } from '../core/echecStockage';
import type { ResultatLot } from '../core/enregistrementNouvellesFiches';
import type { ValeursFiche } from '../core/fiche';
import { MESSAGE_NOMBRE_ENTIER, messageMontantEntier } from '../core/formulaire';
import { estMontant, formaterNombreFrancais } from '../core/nombres';
import { finPhase } from '../core/phases';
import { laisserLaMain } from '../core/tranches';
import { champsDesColonnes, messageColonnesIgnorees, type LignesCsv } from './csvLecture';

export interface DestinationImport {
  /** Saves new records in the order given; says how many were saved (or queued while offline) and why the others were not. */
  enregistrerLot(valeurs: ValeursFiche[]): Promise<ResultatLot>;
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
  /** Rows whose cells are all empty (a spreadsheet's blank rows): skipped, no record made. */
  vides: number;
  /** Rows refused for a number with a decimal part in a whole-number field; the first one's place and reason. */
  refusees: number;
  premiereRefusee?: { ligne: number; colonne: string; raison: string };
  /** Rows handed to the save that were not saved, and the first reason given. */
  nonEnregistrees: number;
  raisonNonEnregistrees?: string;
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

export const messageImportCsv = (nombre: number): string => `${nombre} ligne(s) importée(s) depuis le fichier CSV.`;

export const messageImportAnnule = (enregistrees: number, total: number): string =>
  `Import CSV annulé : ${formaterNombreFrancais(enregistrees, 0)} ligne(s) sur ${formaterNombreFrancais(total, 0)} enregistrée(s) ; elles sont conservées.`;

export const messageValeursIllisibles = (nombre: number, premiere: { ligne: number; colonne: string }): string =>
  `${nombre} valeur(s) illisible(s) laissée(s) vides (première : ligne ${premiere.ligne}, colonne « ${premiere.colonne} »).`;

export const messageLignesVides = (nombre: number): string => `${formaterNombreFrancais(nombre, 0)} ligne(s) vide(s) ignorée(s).`;

export const messageLignesRefusees = (nombre: number, premiere: { ligne: number; colonne: string; raison: string }): string =>
  `${formaterNombreFrancais(nombre, 0)} ligne(s) refusée(s) : ${premiere.raison} (première : ligne ${premiere.ligne}, colonne « ${premiere.colonne} »).`;

export const messageLignesNonEnregistrees = (nombre: number, raison: string): string =>
  `${formaterNombreFrancais(nombre, 0)} ligne(s) non enregistrée(s) : ${raison}`;

/** The message shown after an import: the count, then what was skipped, refused, not saved, ignored or left empty. */
export function messageBilanImport(bilan: BilanImport, lignes: Pick<LignesCsv, 'colonnesIgnorees'>): string {
  const parties = [bilan.interrompu ? messageImportAnnule(bilan.enregistrees, bilan.total) : messageImportCsv(bilan.enregistrees)];
  if (bilan.nonEnregistrees > 0) {
    parties.push(messageLignesNonEnregistrees(bilan.nonEnregistrees, bilan.raisonNonEnregistrees ?? raisonEchecEcriture(undefined)));
  }
  if (bilan.premiereRefusee) parties.push(messageLignesRefusees(bilan.refusees, bilan.premiereRefusee));
  if (bilan.vides > 0) parties.push(messageLignesVides(bilan.vides));
  if (lignes.colonnesIgnorees.length > 0) parties.push(messageColonnesIgnorees(lignes.colonnesIgnorees));
  if (bilan.premiereIllisible) parties.push(messageValeursIllisibles(bilan.illisibles, bilan.premiereIllisible));
  return parties.join(' ');
}

/** Why a decimal number in this column refuses its row: the form's own words for the field. */
function raisonDecimales(module: DescripteurModule, lignes: LignesCsv, colonne: number): string {
  const champ = champsDesColonnes(module, [lignes.entete[colonne]])[0];
  return champ && estMontant(champ.cle, champ.type) ? messageMontantEntier() : MESSAGE_NOMBRE_ENTIER;
}

export const texteProgressionCsv = (faites: number, total: number): string =>
  `Import CSV : ${formaterNombreFrancais(faites, 0)} / ${formaterNombreFrancais(total, 0)} ligne(s)…`;

/** Saves one batch; the rows it could not save are counted with the first reason given. */
async function enregistrerLot(destination: DestinationImport, lot: ValeursFiche[], bilan: BilanImport): Promise<void> {
  let resultat: ResultatLot;
  try {
    resultat = await destination.enregistrerLot(lot);
  } catch (erreur) {
    // A batch whose save fails costs its rows only; the next ones go on.
    resultat = { enregistrees: 0, raison: raisonEchecEcriture(erreur) };
  }
  bilan.enregistrees += resultat.enregistrees;
  const perdues = lot.length - resultat.enregistrees;
  if (perdues <= 0) return;
  bilan.nonEnregistrees += perdues;
  bilan.raisonNonEnregistrees ??= resultat.raison;
}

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
  const bilan: BilanImport = {
    total,
    lues: 0,
    enregistrees: 0,
    interrompu: false,
    illisibles: 0,
    vides: 0,
    refusees: 0,
    nonEnregistrees: 0,
  };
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
      const { fiche, illisibles, decimales, vide } = lignes.ligne(bilan.lues, codes);
      // As a spreadsheet numbers it: the header is row 1.
      const numero = bilan.lues + 2;
      bilan.lues++;
      if (vide) {
        bilan.vides++;
        continue;
      }
      if (decimales && decimales.length > 0) {
        bilan.refusees++;
        bilan.premiereRefusee ??= {
          ligne: numero,
          colonne: lignes.entete[decimales[0]],
          raison: raisonDecimales(module, lignes, decimales[0]),
        };
        continue;
      }
      if (illisibles.length > 0) {
        bilan.illisibles += illisibles.length;
        bilan.premiereIllisible ??= { ligne: numero, colonne: lignes.entete[illisibles[0]] };
      }
      lot.push(fiche);
    }
    const debutEnregistrement = finPhase('import:lecture', debut);
    if (lot.length > 0) await enregistrerLot(destination, lot, bilan);
    const finEnregistrement = finPhase('import:enregistrement', debutEnregistrement);
    if (lot.length >= taille) taille = tailleLotSuivante(taille, finEnregistrement - debutEnregistrement);
    destination.progression?.(bilan.lues, total);
    await laisserLaMain();
    finPhase('import:pause', finEnregistrement);
  }
  return bilan;
}
