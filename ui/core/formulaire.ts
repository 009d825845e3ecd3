// Checks of a form's values before a save: one message per faulty field.
import { appliquerCalculs, type DescripteurModule } from './catalogue';
import { verifierDate } from './dates';
import type { ValeursFiche } from './fiche';
import { estVide, lireNombre } from './nombres';

export const messageChampObligatoire = (libelle: string): string => `Le champ « ${libelle} » est obligatoire.`;
export const messageChampNegatif = (libelle: string): string => `Le champ « ${libelle} » ne peut pas être négatif.`;

/** Field key → message; empty when the form may be saved. Computed fields are recomputed first. */
export function verifierFormulaire(module: DescripteurModule, valeurs: ValeursFiche): Record<string, string> {
  const fiche = appliquerCalculs(module, valeurs);
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const v = fiche[champ.cle];
    if (estVide(v)) {
      if (champ.obligatoire) erreurs[champ.cle] = messageChampObligatoire(champ.libelle);
      continue;
    }
    if (champ.type === 'date') {
      const r = verifierDate(String(v));
      if (!r.valide) erreurs[champ.cle] = r.message;
    } else if ((champ.type === 'entier' || champ.type === 'montant') && lireNombre(v) < 0) {
      erreurs[champ.cle] = messageChampNegatif(champ.libelle);
    }
  }
  return erreurs;
}
