// How the record sheet lays its label/value items: long ones alone, short ones by two.

export const LONGUEUR_MAX_COURT = 26;

export interface ElementFiche {
  long: boolean;
}

/** Rows of item indices: one long item, two short ones, or a short one left alone. */
export function rangeesFiche(elements: readonly ElementFiche[]): number[][] {
  const rangees: number[][] = [];
  let enAttente = -1;
  elements.forEach((e, i) => {
    if (e.long) {
      if (enAttente >= 0) rangees.push([enAttente]);
      enAttente = -1;
      rangees.push([i]);
    } else if (enAttente < 0) enAttente = i;
    else {
      rangees.push([enAttente, i]);
      enAttente = -1;
    }
  });
  if (enAttente >= 0) rangees.push([enAttente]);
  return rangees;
}

export function estElementLong(type: string, texteAffiche: string): boolean {
  return type === 'textarea' || [...texteAffiche].length > LONGUEUR_MAX_COURT;
}
