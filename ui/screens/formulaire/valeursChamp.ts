// Money rule of a field, as the value formats classify it.
// (Kept here until the records core publishes its own; then this file only re-exports.)
const PAS_MONTANT = /pct|pourcent|taux|nb_|nombre_|quantite|qte|duree|mois|jour|heure|age|note|score|km|kilometr|annee/i;
const MOTS_ARGENT =
  /montant|solde|total|verse|attendu|arriere|avance|cout|prix|valeur|recette|charge|benefice|marge|reste|acompte|tarif|frais|cotisation|offrande|dime|loyer|salaire|caution|plafond|contrib|part_proprietaire|part_conducteur|part_chauffeur|part_controleur|penalite|amende/i;

export function estMontant(cle: string, type: string): boolean {
  if (type === 'montant') return true;
  if (PAS_MONTANT.test(cle)) return false;
  if (type === 'calcule' || type === 'entier') return MOTS_ARGENT.test(cle);
  return false;
}
