// When to remind the owner to look for an update: 30 days after the last manifest that
// could be read, or, when none ever was, 30 days after the rule first ran.
import { ecrireCle, lireCle } from './stockage';

export const CLE_DERNIERE_VERIFICATION = 'mavelo-last-update-check-ms';
export const CLE_ANCRE_RAPPEL = 'mavelo-update-anchor-init-ms';
export const DELAI_RAPPEL_MS = 720 * 60 * 60 * 1000;

const positif = (v: string | null): number | null => {
  const n = v === null ? NaN : Number(v);
  return Number.isFinite(n) && n > 0 ? n : null;
};

/** Whether the reminder dot is due at `maintenant`. Any storage failure: not due. */
export function verificationMiseAJourDue(maintenant: number = Date.now()): boolean {
  try {
    const derniere = positif(lireCle('local', CLE_DERNIERE_VERIFICATION));
    if (derniere !== null) return maintenant - derniere > DELAI_RAPPEL_MS;
    const brute = lireCle('local', CLE_ANCRE_RAPPEL);
    if (brute === null) {
      ecrireCle('local', CLE_ANCRE_RAPPEL, String(maintenant));
      return false;
    }
    const ancre = positif(brute);
    return ancre !== null && maintenant - ancre > DELAI_RAPPEL_MS;
  } catch {
    return false;
  }
}

/** A manifest was read: the reminder waits another 30 days. */
export function noterVerificationReussie(maintenant: number = Date.now()): void {
  ecrireCle('local', CLE_DERNIERE_VERIFICATION, String(maintenant));
}

/** Time of the last manifest read, or null. */
export function derniereVerification(): number | null {
  return positif(lireCle('local', CLE_DERNIERE_VERIFICATION));
}
