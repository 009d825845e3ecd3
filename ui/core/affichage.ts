// How a field value is shown in lists, forms and documents, and how its cell is aligned.
import type { DescripteurChamp, TypeChamp } from './catalogue';
import { DEVISE_DEFAUT, estMontant, estPourcentage, estVide, formaterMontant, formaterNombreFrancais, lireNombre } from './nombres';

export const VALEUR_VIDE = '—';

const estAnnee = (champ: Pick<DescripteurChamp, 'cle' | 'libelle'>): boolean =>
  /annee|exercice/.test(champ.cle.toLowerCase()) || /\b(année|exercice)\b/i.test(champ.libelle);

/** The text shown for a field's value. */
export function valeurAffichee(
  champ: Pick<DescripteurChamp, 'cle' | 'libelle' | 'type'>,
  valeur: unknown,
  devise: string = DEVISE_DEFAUT,
): string {
  if (estMontant(champ.cle, champ.type)) return formaterMontant(estVide(valeur) ? 0 : lireNombre(valeur), devise);
  if (estVide(valeur)) return VALEUR_VIDE;
  if (champ.type === 'entier') {
    const n = lireNombre(valeur);
    // A year is never grouped: "2 027" reads as a quantity.
    if (Number.isFinite(n) && estAnnee(champ)) return String(n);
    if (Number.isFinite(n)) {
      return estPourcentage(champ.cle, champ.libelle) ? `${formaterNombreFrancais(n, 2)} %` : formaterNombreFrancais(n, 0);
    }
  }
  const texte = String(valeur).trim();
  return texte === '' ? VALEUR_VIDE : texte;
}

export type Alignement = 'left' | 'center' | 'right';

const CALCULE_A_DROITE = [
  'total',
  'reste',
  'valeur',
  'montant',
  'cout',
  'recette',
  'solde',
  'net',
  'brut',
  'prix',
  'part',
  'ecart',
  'arriere',
  'avance',
  'moyenne',
  'note',
  'taux',
  'qte',
  'quantite',
  'nb',
  'nombre',
];
const CLE_A_DROITE = [
  'montant',
  'prix',
  'total',
  'reste',
  'solde',
  'tarif',
  'cout',
  'recette',
  'salaire',
  'frais',
  'ecolage',
  'acompte',
  'versement',
  'qte',
  'quantite',
  'moyenne',
];
const DEBUT_CENTRE = ['code', 'ref', 'reference', 'numero', 'num', 'matricule', 'immatriculation', 'prefixe', 'identifiant'];
const CLE_CENTRE = ['date', 'statut', 'etat'];

/** Default horizontal alignment of a table cell for a field. */
export function alignementParDefaut(cle: string, type: TypeChamp | string): Alignement {
  const k = String(cle).toLowerCase();
  const contient = (mots: readonly string[]): boolean => mots.some((m) => k.includes(m));
  if (type === 'montant' || type === 'entier' || (type === 'calcule' && contient(CALCULE_A_DROITE)) || contient(CLE_A_DROITE)) {
    return 'right';
  }
  if (
    type === 'date' ||
    type === 'statut' ||
    DEBUT_CENTRE.some((d) => k.startsWith(d)) ||
    /^id(?![a-z0-9])/.test(k) ||
    contient(CLE_CENTRE)
  ) {
    return 'center';
  }
  return 'left';
}
