// The derivations' thread: a page that waits seconds for its keys still answers taps meanwhile.
import { deriverPbkdf2SurPlace } from './pbkdf2SurPlace';
import type { DemandeDerivation, ReponseDerivation } from './hachageEnArrierePlan';

interface PorteeTravailleur {
  onmessage: ((e: MessageEvent<DemandeDerivation[]>) => void) | null;
  postMessage(message: ReponseDerivation): void;
}

const portee = self as unknown as PorteeTravailleur;

portee.onmessage = (e) => {
  deriverPbkdf2SurPlace(e.data).then(
    (cles) => portee.postMessage({ cles }),
    (err: unknown) => portee.postMessage({ erreur: err instanceof Error ? err.message : String(err) }),
  );
};
