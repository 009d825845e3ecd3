// Whole numbers, percentages and amounts: typing, reading and display.
import type { TypeChamp } from './catalogue';

export const DEVISE_DEFAUT = 'FCFA';

/** Group separators people and spreadsheets write: spaces, no-break space, narrow no-break space. */
const ESPACES = /[\s\u00A0\u202F]/g;
/** Digits grouped by three with "." or with ",". */
const GROUPES_POINT = /^\d{1,3}(?:\.\d{3})+$/;
const GROUPES_VIRGULE = /^\d{1,3}(?:,\d{3})+$/;
const CHIFFRES = /^\d+$/;

/**
 * A number as read from French text. Whole-number and amount fields keep `entier` only: a
 * `decimales` reading is refused, never rounded nor stripped of its mark (which would multiply it).
 */
export type LectureNombre =
  | { readonly genre: 'vide' }
  | { readonly genre: 'entier'; readonly valeur: number }
  | { readonly genre: 'decimales'; readonly valeur: number }
  | { readonly genre: 'illisible' };

const VIDE: LectureNombre = { genre: 'vide' };
const ILLISIBLE: LectureNombre = { genre: 'illisible' };

/**
 * The one reading of a typed or imported number: `1 234,56`, `1234,56`, `1.234,56` (and
 * `1,234.56`, `10.5`, `-5000`). Spaces of any kind are removed; when both "." and "," occur the
 * last one is the decimal mark and the other must group digits by three; a lone "," is the
 * decimal mark, and so is a lone "." unless it repeats as a grouping. A decimal part of zeros
 * leaves the number whole.
 */
export function lireNombreFrancais(texte: string): LectureNombre {
  let t = String(texte ?? '').replace(ESPACES, '');
  if (t === '') return VIDE;
  let signe = 1;
  if (t[0] === '-' || t[0] === '+') {
    if (t[0] === '-') signe = -1;
    t = t.slice(1);
  }
  const virgule = t.lastIndexOf(',');
  const point = t.lastIndexOf('.');
  let entier = t;
  let decimales = '';
  if (virgule >= 0 && point >= 0) {
    const marque = Math.max(virgule, point);
    entier = t.slice(0, marque);
    decimales = t.slice(marque + 1);
    if (!(virgule > point ? GROUPES_POINT : GROUPES_VIRGULE).test(entier)) return ILLISIBLE;
    entier = entier.replace(/[.,]/g, '');
  } else if (virgule >= 0 || point >= 0) {
    const marque = Math.max(virgule, point);
    if (t.indexOf(t[marque]) !== marque) {
      if (virgule >= 0 || !GROUPES_POINT.test(t)) return ILLISIBLE;
      entier = t.replace(/\./g, '');
    } else {
      entier = t.slice(0, marque);
      decimales = t.slice(marque + 1);
      if (decimales === '') return ILLISIBLE;
    }
  }
  if (!CHIFFRES.test(entier) || (decimales !== '' && !CHIFFRES.test(decimales))) return ILLISIBLE;
  const valeur = signe * Number(decimales === '' ? entier : `${entier}.${decimales}`);
  if (!Number.isFinite(valeur)) return ILLISIBLE;
  return /^0*$/.test(decimales) ? { genre: 'entier', valeur: valeur === 0 ? 0 : valeur } : { genre: 'decimales', valeur };
}

/**
 * What a keystroke in a whole-number or amount box gives the record: the number when the text
 * reads as a whole one, nothing when empty, otherwise the text as typed, so that the form shows
 * it and refuses it rather than guessing.
 */
export function valeurNombreSaisi(texte: string): number | string {
  const lecture = lireNombreFrancais(texte);
  if (lecture.genre === 'vide') return '';
  return lecture.genre === 'entier' ? lecture.valeur : texte;
}

/** A stored value read as a number: spaces removed, the first comma taken as the decimal point. */
export function lireNombre(valeur: unknown): number {
  if (typeof valeur === 'number') return valeur;
  if (valeur === undefined || valeur === null) return NaN;
  const t = String(valeur)
    .replace(/[ \u00A0\u202F]/g, '')
    .replace(',', '.');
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
  const lecture = typeof valeur === 'number' ? undefined : lireNombreFrancais(String(valeur));
  // A text that is not a whole number is shown as typed: the form says why it is refused.
  const n = lecture === undefined ? Number(valeur) : lecture.genre === 'entier' ? lecture.valeur : NaN;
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
  'pct',
  'pourcent',
  'taux',
  'nb_',
  'nombre_',
  'quantite',
  'qte',
  'duree',
  'mois',
  'jour',
  'heure',
  'age',
  'note',
  'score',
  'km',
  'kilometr',
  'annee',
];
const MOTS_MONTANT = [
  'montant',
  'solde',
  'total',
  'verse',
  'attendu',
  'arriere',
  'avance',
  'cout',
  'prix',
  'valeur',
  'recette',
  'charge',
  'benefice',
  'marge',
  'reste',
  'acompte',
  'tarif',
  'frais',
  'cotisation',
  'offrande',
  'dime',
  'loyer',
  'salaire',
  'caution',
  'plafond',
  'contrib',
  'part_proprietaire',
  'part_conducteur',
  'part_chauffeur',
  'part_controleur',
  'penalite',
  'amende',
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
