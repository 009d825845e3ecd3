// Checks of a form's values before a save: one message per faulty field.
import { appliquerCalculs, type DescripteurChamp, type DescripteurModule } from './catalogue';
import { verifierDate } from './dates';
import type { ValeursFiche } from './fiche';
import { DEVISE_DEFAUT, estMontant, estVide, lireNombreFrancais } from './nombres';

export const messageChampObligatoire = (libelle: string): string => `Le champ « ${libelle} » est obligatoire.`;
export const messageChampNegatif = (libelle: string): string => `Le champ « ${libelle} » ne peut pas être négatif.`;

export const messageMontantEntier = (devise: string = DEVISE_DEFAUT): string => `Montant en ${devise} entiers, sans décimales`;
export const MESSAGE_NOMBRE_ENTIER = 'Nombre entier, sans décimales';
export const messageNombreIllisible = (libelle: string): string => `Le champ « ${libelle} » attend un nombre.`;

/**
 * Why a whole-number or amount field's value cannot be saved, or undefined. Amounts are whole
 * currency units: a decimal part is refused, never rounded out of the user's sight.
 */
export function erreurNombre(champ: DescripteurChamp, valeur: unknown, devise: string = DEVISE_DEFAUT): string | undefined {
  if (champ.type !== 'entier' && champ.type !== 'montant') return undefined;
  if (estVide(valeur)) return undefined;
  const lecture = typeof valeur === 'number' ? undefined : lireNombreFrancais(String(valeur));
  const n = lecture === undefined ? (valeur as number) : 'valeur' in lecture ? lecture.valeur : NaN;
  if (!Number.isFinite(n)) return messageNombreIllisible(champ.libelle);
  if (!Number.isInteger(n)) return estMontant(champ.cle, champ.type) ? messageMontantEntier(devise) : MESSAGE_NOMBRE_ENTIER;
  return n < 0 ? messageChampNegatif(champ.libelle) : undefined;
}

/** Field key → message; empty when the form may be saved. Computed fields are recomputed first. */
export function verifierFormulaire(
  module: DescripteurModule,
  valeurs: ValeursFiche,
  devise: string = DEVISE_DEFAUT,
): Record<string, string> {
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
    } else {
      const erreur = erreurNombre(champ, v, devise);
      if (erreur) erreurs[champ.cle] = erreur;
    }
  }
  return erreurs;
}
