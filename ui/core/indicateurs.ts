// Key figures of a module over a set of records, by the rules its catalogue entry gives.
import { champStatut, type DescripteurModule, type RegleIndicateur } from './catalogue';
import type { ValeursFiche } from './fiche';

export const STATUT_ANNULE = 'Annulée';

export interface ValeurIndicateur {
  libelle: string;
  valeur: number;
  estMontant: boolean;
}

/**
 * What one record adds to a key figure. A sum leaves out the records whose status is exactly
 * "Annulée"; a missing value counts 0, but a non-numeric text makes the sum a non-number
 * (shown as 0 by the amount formatter). A count adds 1 for each record (of its status).
 */
export function contributionIndicateur(regle: RegleIndicateur, fiche: ValeursFiche, cleStatut: string): number {
  if (regle.forme === 'somme') {
    if (fiche[cleStatut] === STATUT_ANNULE) return 0;
    const v = fiche[regle.cle];
    return v === undefined || v === null ? 0 : Number(v);
  }
  return regle.statut === undefined || fiche[cleStatut] === regle.statut ? 1 : 0;
}

/** Key figures over the records given (see `contributionIndicateur`). */
export function calculerIndicateurs(module: DescripteurModule, fiches: readonly ValeursFiche[]): ValeurIndicateur[] {
  const cleStatut = champStatut(module)?.cle ?? 'statut';
  return module.indicateurs.map((ind) => {
    let valeur = 0;
    for (const f of fiches) valeur += contributionIndicateur(ind.regle, f, cleStatut);
    return { libelle: ind.libelle, valeur, estMontant: ind.estMontant };
  });
}
