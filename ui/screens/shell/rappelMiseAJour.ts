// The update reminder dot: evaluated at start and every minute, cleared when the owner
// presses the check button (the next evaluation brings it back only when no manifest
// could be read).
import { verificationMiseAJourDue } from '../../core/miseAJourRappel';

const INTERVALLE_MS = 60_000;
let due = false;
const ecouteurs = new Set<(due: boolean) => void>();

function publier(valeur: boolean): void {
  due = valeur;
  for (const e of ecouteurs) e(valeur);
}

export function rappelMiseAJourDu(): boolean {
  return due;
}

export function effacerRappelMiseAJour(): void {
  publier(false);
}

/** Starts the evaluation; returns what stops it and the subscription. */
export function suivreRappelMiseAJour(ecouteur: (due: boolean) => void): () => void {
  ecouteurs.add(ecouteur);
  const evaluer = () => publier(verificationMiseAJourDue());
  evaluer();
  const minuteur = setInterval(evaluer, INTERVALLE_MS);
  return () => {
    clearInterval(minuteur);
    ecouteurs.delete(ecouteur);
  };
}
