// Derivations asked for in the same turn of the page (a sign-in's PIN and password, a first
// access's four codes) leave as one batch, which WebAssembly SIMD runs side by side in the
// time of one. The derivation code itself is loaded with the first batch.
import type { DemandeDerivation } from './wasm/pbkdf2Wasm';

interface EnAttente {
  demande: DemandeDerivation;
  resoudre(cle: Uint8Array): void;
  rejeter(erreur: unknown): void;
}

let lotOuvert: EnAttente[] | null = null;

async function envoyer(lot: readonly EnAttente[]): Promise<void> {
  try {
    const { deriverPbkdf2EnArrierePlan } = await import('./hachageEnArrierePlan');
    const cles = await deriverPbkdf2EnArrierePlan(lot.map((a) => a.demande));
    lot.forEach((a, i) => a.resoudre(cles[i]));
  } catch (erreur) {
    lot.forEach((a) => a.rejeter(erreur));
  }
}

/** The key of one request, derived with the others asked for before the page's next turn. */
export function deriverDansLeLot(demande: DemandeDerivation): Promise<Uint8Array> {
  return new Promise((resoudre, rejeter) => {
    if (!lotOuvert) {
      const lot: EnAttente[] = [];
      lotOuvert = lot;
      // A task, not a microtask: callers that await something quick first still join in.
      setTimeout(() => {
        lotOuvert = null;
        void envoyer(lot);
      }, 0);
    }
    lotOuvert.push({ demande, resoudre, rejeter });
  });
}
