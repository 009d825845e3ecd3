// Runs the derivations in workers, so that the page stays responsive: with WebAssembly SIMD
// all of them in one worker, side by side on its lanes; without, one worker each, side by
// side on the phone's cores. Where workers are missing or refused, they run in the page, in
// slices between which the page answers taps.
import { deriverPbkdf2SurPlace, type DemandeDerivation } from './pbkdf2SurPlace';
import { simdDisponible } from './wasm/pbkdf2Wasm';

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

async function deriverDansDesTravailleurs(demandes: readonly DemandeDerivation[]): Promise<Uint8Array[] | null> {
  if (typeof Worker !== 'function') return null;
  if (simdDisponible()) return deriverDansUnTravailleur(demandes);
  const cles = await Promise.all(demandes.map((d) => deriverDansUnTravailleur([d])));
  return cles.every((c) => c !== null) ? cles.map((c) => c[0]) : null;
}

/** The keys of every request, in their order. */
export async function deriverPbkdf2EnArrierePlan(demandes: readonly DemandeDerivation[]): Promise<Uint8Array[]> {
  return (await deriverDansDesTravailleurs(demandes)) ?? deriverPbkdf2SurPlace(demandes);
}
