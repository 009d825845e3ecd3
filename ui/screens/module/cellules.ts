// How one value is shown in a list cell.
import { VALEUR_VIDE, valeurAffichee } from '../../core/affichage';
import type { DescripteurChamp } from '../../core/catalogue';

/** Text of a list cell; the dash of an empty value becomes an empty cell. */
export function texteCellule(champ: DescripteurChamp | undefined, valeur: unknown, devise: string): string {
  if (!champ) return valeur === undefined || valeur === null ? '' : String(valeur);
  const t = valeurAffichee(champ, valeur, devise);
  return t === VALEUR_VIDE ? '' : t;
}
