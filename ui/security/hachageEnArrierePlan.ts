// Runs one derivation in a worker of its own, so that several run side by side on a phone's
// cores and the page stays responsive. Where workers are missing or refused, the derivation
// runs in the page, as it did before workers.
import { deriverPbkdf2SurPlace } from './pbkdf2SurPlace';

export interface DemandeDerivation {
  secret: Uint8Array;
  sel: Uint8Array;
  iterations: number;
  longueurCle: number;
}

export type ReponseDerivation = { cle: Uint8Array } | { erreur: string };

function deriverDansUnTravailleur(demande: DemandeDerivation): Promise<Uint8Array | null> {
  let travailleur: Worker;
  try {
    travailleur = new Worker(new URL('./hachage.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return Promise.resolve(null);
  }
  return new Promise<Uint8Array | null>((resoudre, rejeter) => {
    travailleur.onmessage = (e: MessageEvent<ReponseDerivation>) => {
      if ('cle' in e.data) resoudre(e.data.cle);
      else rejeter(new Error(e.data.erreur));
    };
    // The worker's script failed to load or run: the page does the work itself.
    travailleur.onerror = (e) => {
      e.preventDefault();
      resoudre(null);
    };
    travailleur.postMessage(demande);
  }).finally(() => travailleur.terminate());
}

export async function deriverPbkdf2EnArrierePlan(demande: DemandeDerivation): Promise<Uint8Array> {
  const { secret, sel, iterations, longueurCle } = demande;
  const cle = typeof Worker === 'function' ? await deriverDansUnTravailleur(demande) : null;
  return cle ?? deriverPbkdf2SurPlace(secret, sel, iterations, longueurCle);
}
