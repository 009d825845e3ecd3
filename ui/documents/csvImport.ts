// Saving the rows of an imported file one after the other, with the progress the screen shows,
// while the page keeps answering the user.
import type { ValeursFiche } from '../core/fiche';
import { formaterNombreFrancais } from '../core/nombres';
import type { LignesCsv } from './csvLecture';

export interface DestinationImport {
  /** Saves one new record; true when it is saved, or queued while offline. Refusals are false. */
  enregistrer(valeurs: ValeursFiche): Promise<boolean>;
  /** Hears how many rows are done out of how many, now and then and once at the end. */
  progression?(faites: number, total: number): void;
  /** Runs once after the last row, before the count is shown (the list reloads there). */
  terminer?(): Promise<void>;
  /** True once the import must stop (the session locked): no further row is saved. */
  interrompu?(): boolean;
}

/** Longest stretch of saving before the page gets a turn to draw and answer. */
const TRANCHE_MS = 40;
/** Progress is reported at most this often. */
const INTERVALLE_PROGRESSION_MS = 150;

const laisserLaMain = (): Promise<void> => new Promise((ok) => setTimeout(ok, 0));

export const messageImportCsv = (nombre: number): string => `${nombre} ligne(s) importée(s) depuis le fichier CSV.`;

export const texteProgressionCsv = (faites: number, total: number): string =>
  `Import CSV : ${formaterNombreFrancais(faites, 0)} / ${formaterNombreFrancais(total, 0)} ligne(s)…`;

/** Saves each row's record, each after the previous one has finished; returns how many were saved. */
export async function enregistrerLignes(lignes: LignesCsv, destination: DestinationImport): Promise<number> {
  const total = lignes.nombre;
  let enregistrees = 0;
  let debutTranche = performance.now();
  let dernierSignal = debutTranche;
  destination.progression?.(0, total);
  for (let i = 0; i < total; i++) {
    if (destination.interrompu?.()) return enregistrees;
    try {
      if (await destination.enregistrer(lignes.fiche(i))) enregistrees++;
    } catch {
      // A row whose save fails is not counted; the others go on.
    }
    const maintenant = performance.now();
    if (maintenant - dernierSignal >= INTERVALLE_PROGRESSION_MS) {
      destination.progression?.(i + 1, total);
      dernierSignal = maintenant;
    }
    if (maintenant - debutTranche >= TRANCHE_MS) {
      await laisserLaMain();
      debutTranche = performance.now();
    }
  }
  destination.progression?.(total, total);
  return enregistrees;
}
