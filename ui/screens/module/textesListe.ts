// Texts of the list header.
import type { Fiche } from '../../core/fiche';

/** While the list is read (in place of the list, or of its counter while earlier rows are shown). */
export const TEXTE_CHARGEMENT = 'Chargement des données locales...';

/** The counter line under the module name. */
export function ligneCompteur(fiches: readonly Pick<Fiche, 'est_exemple'>[], peutEcrire: boolean): string {
  const n = fiches.length;
  let t = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (n > 0 && fiches.every((f) => f.est_exemple === true)) t += ' (exemples)';
  if (!peutEcrire) t += ' · Lecture seule';
  return t;
}
