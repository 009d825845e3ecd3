// Notices at start that the application was updated since the previous start, and keeps
// the welcome card due until the user acknowledges it.
import { ecrireCle, effacerCle, lireCle } from '../../core/stockage';
import { comparerVersions } from '../../core/versions';

export { comparerVersions };

export const CLE_DERNIERE_VERSION = 'mavelo-last-seen-app-version';
export const CLE_BIENVENUE_VERSION = 'mavelo-post-update-welcome-version';

/** Runs once at start; returns whether the card is due. A storage error shows no card. */
export function detecterMiseAJour(versionCourante: string): boolean {
  try {
    if (lireCle('local', CLE_BIENVENUE_VERSION) === versionCourante) return true;
    const precedente = lireCle('local', CLE_DERNIERE_VERSION);
    if (precedente !== null && precedente !== versionCourante && comparerVersions(precedente, versionCourante) < 0) {
      const a = ecrireCle('local', CLE_DERNIERE_VERSION, versionCourante);
      const b = ecrireCle('local', CLE_BIENVENUE_VERSION, versionCourante);
      return a && b;
    }
    ecrireCle('local', CLE_DERNIERE_VERSION, versionCourante);
    return false;
  } catch {
    return false;
  }
}

export function acquitterMiseAJour(versionCourante: string): void {
  effacerCle('local', CLE_BIENVENUE_VERSION);
  ecrireCle('local', CLE_DERNIERE_VERSION, versionCourante);
}

let dueAuDemarrage: boolean | null = null;

/** The start-up detection, run once per page; later calls give the same answer. */
export function detecterMiseAJourAuDemarrage(versionCourante: string): boolean {
  dueAuDemarrage ??= detecterMiseAJour(versionCourante);
  return dueAuDemarrage;
}

export function carteMiseAJourDue(): boolean {
  return dueAuDemarrage === true;
}

export function marquerMiseAJourAcquittee(versionCourante: string): void {
  acquitterMiseAJour(versionCourante);
  dueAuDemarrage = false;
}
