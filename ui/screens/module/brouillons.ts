// Drafts of new records, kept in local storage so that an interrupted form comes back.
import type { ValeursFiche } from '../../core/fiche';

export const cleBrouillon = (moduleId: string, formation: boolean): string =>
  `mavelo-draft-${moduleId}-${formation ? 'form' : 'op'}`;

export function lireBrouillon(moduleId: string, formation: boolean): ValeursFiche | null {
  try {
    const brut = globalThis.localStorage?.getItem(cleBrouillon(moduleId, formation));
    if (!brut) return null;
    const o: unknown = JSON.parse(brut);
    return o && typeof o === 'object' && !Array.isArray(o) ? (o as ValeursFiche) : null;
  } catch {
    return null;
  }
}

export function ecrireBrouillon(moduleId: string, formation: boolean, valeurs: ValeursFiche): void {
  try {
    globalThis.localStorage?.setItem(cleBrouillon(moduleId, formation), JSON.stringify(valeurs));
  } catch {
    // a refused write only loses the draft
  }
}

export function effacerBrouillon(moduleId: string, formation: boolean): void {
  try {
    globalThis.localStorage?.removeItem(cleBrouillon(moduleId, formation));
  } catch {
    // nothing more can be done
  }
}

const vide = (v: unknown): boolean => v === undefined || v === null || String(v).trim() === '';

/** Values of a new form: the draft's, with defaults wherever the draft has nothing. */
export function valeursNouveauFormulaire(defauts: ValeursFiche, brouillon: ValeursFiche | null): ValeursFiche {
  const valeurs: ValeursFiche = { ...defauts };
  if (brouillon) {
    for (const [cle, v] of Object.entries(brouillon)) if (!vide(v)) valeurs[cle] = v;
  }
  return valeurs;
}
