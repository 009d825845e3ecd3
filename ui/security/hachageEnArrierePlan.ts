// Runs the derivations asked for together in one worker, so that the page stays responsive;
// with WebAssembly SIMD they run there side by side, one per lane. Where workers are missing
// or refused, they run in the page, in slices between which the page answers taps.
import { deriverPbkdf2SurPlace, type DemandeDerivation } from './pbkdf2SurPlace';

export type { DemandeDerivation };

export type ReponseDerivation = { cles: Uint8Array[] } | { erreur: string };

function deriverDansUnTravailleur(demandes: readonly DemandeDerivation[]): Promise<Uint8Array[] | null> {
  let travailleur: Worker;
  try {
    travailleur = new Worker(new URL('./hachage.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return Promise.resolve(null);
  }
  return new Promise<Uint8Array[] | null>((resoudre, rejeter) => {
    travailleur.onmessage = (e: MessageEvent<ReponseDerivation>) => {
      if ('cles' in e.data) resoudre(e.data.cles);
      else rejeter(new Error(e.data.erreur));
    };
    // The worker's script failed to load or run: the page does the work itself.
    travailleur.onerror = (e) => {
      e.preventDefault();
      resoudre(null);
    };
    travailleur.postMessage(demandes);
  }).finally(() => travailleur.terminate());
}

/** The keys of every request, in their order. */
export async function deriverPbkdf2EnArrierePlan(demandes: readonly DemandeDerivation[]): Promise<Uint8Array[]> {
  const cles = typeof Worker === 'function' ? await deriverDansUnTravailleur(demandes) : null;
  return cles ?? deriverPbkdf2SurPlace(demandes);
}
