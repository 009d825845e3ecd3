// Whole numbers, percentages and amounts: typing, reading and display.
import type { TypeChamp } from './catalogue';

export const DEVISE_DEFAUT = 'FCFA';

/** Every keystroke in a whole-number or amount box: digits and "-" only; empty when unreadable. */
export function analyserNombreSaisi(texte: string): number | '' {
  const nettoye = String(texte ?? '')
    .replace(/[ \u00A0\u202F]/g, '')
    .replace(',', '.')
    .replace(/[^0-9-]/g, '');
  if (nettoye === '' || nettoye === '-') return '';
  const n = Number(nettoye);
  return Number.isFinite(n) ? n : '';
}

/** A stored value read as a number: spaces removed, the first comma taken as the decimal point. */
export function lireNombre(valeur: unknown): number {
  if (typeof valeur === 'number') return valeur;
  if (valeur === undefined || valeur === null) return NaN;
  const t = String(valeur).replace(/[ \u00A0\u202F]/g, '').replace(',', '.');
  return t === '' ? NaN : Number(t);
}

const estVide = (valeur: unknown): boolean =>
  valeur === undefined || valeur === null || (typeof valeur === 'string' && valeur.trim() === '');

/** Digits of a whole number grouped by three with plain spaces. */
function grouperChiffres(entier: number): string {
  return String(entier).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

/** What a whole-number or amount box shows: the raw value while focused, grouped digits otherwise. */
export function nombrePourSaisie(valeur: unknown, _type: TypeChamp, focalise: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  if (focalise) return String(valeur);
  const n = lireNombre(valeur);
  if (!Number.isFinite(n)) return String(valeur);
  const tronque = Math.trunc(n);
  return `${n < 0 && tronque !== 0 ? '-' : ''}${grouperChiffres(Math.abs(tronque))}`;
}

/** An amount in whole currency units with its label: 1800000 → "1 800 000 FCFA"; a non-number counts 0. */
export function formaterMontant(valeur: unknown, devise: string = DEVISE_DEFAUT): string {
  const n = typeof valeur === 'number' ? valeur : Number(valeur);
  const arrondi = Number.isFinite(n) ? Math.round(n) : 0;
  return `${arrondi < 0 ? '-' : ''}${grouperChiffres(Math.abs(arrondi))} ${devise}`;
}

const NON_MONTANT = [
  'pct', 'pourcent', 'taux', 'nb_', 'nombre_', 'quantite', 'qte', 'duree', 'mois', 'jour', 'heure',
  'age', 'note', 'score', 'km', 'kilometr', 'annee',
];
const MOTS_MONTANT = [
  'montant', 'solde', 'total', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'valeur',
  'recette', 'charge', 'benefice', 'marge', 'reste', 'acompte', 'tarif', 'frais', 'cotisation',
  'offrande', 'dime', 'loyer', 'salaire', 'caution', 'plafond', 'contrib', 'part_proprietaire',
  'part_conducteur', 'part_chauffeur', 'part_controleur', 'penalite', 'amende',
];

const contientUn = (texte: string, mots: readonly string[]): boolean => mots.some((m) => texte.includes(m));

/** Whether a field holds money, from its key and type. */
export function estMontant(cle: string, type: TypeChamp | string): boolean {
  if (type === 'montant') return true;
  const k = String(cle).toLowerCase();
  if (contientUn(k, NON_MONTANT)) return false;
  if (type === 'calcule' || type === 'entier') return contientUn(k, MOTS_MONTANT);
  return false;
}

/** Whether a field holds a percentage, from its key and label. */
export function estPourcentage(cle: string, libelle: string): boolean {
  const k = String(cle).toLowerCase();
  if (k.includes('montant')) return false;
  const t = `${k} ${String(libelle ?? '')}`.toLowerCase();
  return (
    t.includes('_pct') ||
    /(^|[^a-z0-9_])pct([^a-z0-9_]|$)/.test(t) ||
    t.includes('pourcent') ||
    t.startsWith('%') ||
    /(\(%\)|\(\))\s*$/.test(t)
  );
}

const FORMAT_DEUX_DECIMALES = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 2 });
const FORMAT_ENTIER = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 0 });

/** French number with at most two decimals, no-break spaces turned into plain spaces. */
export function formaterNombreFrancais(n: number, decimales: 0 | 2): string {
  return (decimales === 0 ? FORMAT_ENTIER : FORMAT_DEUX_DECIMALES).format(n).replace(/[\u00A0\u202F]/g, ' ');
}

/** A number with exactly `decimales` decimals and a French decimal comma: 0.19 → "0,19". */
export function decimalesFrancaises(n: number, decimales: number): string {
  return n.toFixed(decimales).replace('.', ',');
}

export { estVide };
