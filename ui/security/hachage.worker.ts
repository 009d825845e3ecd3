// The derivation's thread: a page that waits seconds for a key still answers taps meanwhile.
import { deriverPbkdf2SurPlace } from './pbkdf2SurPlace';
import type { DemandeDerivation, ReponseDerivation } from './hachageEnArrierePlan';

interface PorteeTravailleur {
  onmessage: ((e: MessageEvent<DemandeDerivation>) => void) | null;
  postMessage(message: ReponseDerivation): void;
}

const portee = self as unknown as PorteeTravailleur;

portee.onmessage = (e) => {
  const { secret, sel, iterations, longueurCle } = e.data;
  deriverPbkdf2SurPlace(secret, sel, iterations, longueurCle).then(
    (cle) => portee.postMessage({ cle }),
    (err: unknown) => portee.postMessage({ erreur: err instanceof Error ? err.message : String(err) }),
  );
};
