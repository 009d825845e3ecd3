// Form labels, placeholders, hints and tooltips derived from a catalogue field.
// Documents and the record sheet reuse the same labels, so everything here is pure.
import type { ChampDecrit } from './typesChamp';
import { estMontant } from '../../core/nombres';

const MENTION_DEVISE = /\s*\(\s*(?:f\s*cfa|fcfa|xaf|xof|cdf|usd|eur)\s*\)/gi;
const SEPARATEUR_FINAL = /\s*(?:\/|&|-|,|:|;|\.\.\.|…)\s*$/;
const PETIT_MOT_FINAL = /\s+(?:au|aux|de|du|des|d['’]|l['’]|la|le|les|et|ou|en|à|pour|par|sur|avec)$/i;
const TEXTE_ENTRE_PARENTHESES = /\(([^)]*)\)/;
const HINT_SANS_TEXTE = new Set(['fcfa', 'xaf', 'xof', 'cdf', 'auto']);

export const EXEMPLE_TELEPHONE = '+242 06 612 34 56';

const espaces = (t: string): string => t.replace(/\s+/g, ' ').trim();

const majusculeInitiale = (t: string): string => (t ? t.charAt(0).toUpperCase() + t.slice(1) : t);

/** Drops trailing separators and one trailing small word ("Frais de" → "Frais"). */
export function nettoyerFinDeLibelle(texte: string): string {
  let t = espaces(texte);
  while (SEPARATEUR_FINAL.test(t)) t = t.replace(SEPARATEUR_FINAL, '');
  t = t.replace(PETIT_MOT_FINAL, '');
  while (SEPARATEUR_FINAL.test(t)) t = t.replace(SEPARATEUR_FINAL, '');
  return t.trim();
}

/** Short label of a field in summaries: no bracketed parts, cleaned ends; the catalogue label when nothing is left. */
export function libelleCourtResume(libelle: string): string {
  const t = nettoyerFinDeLibelle(libelle.replace(/\([^)]*\)/g, ' '));
  return t || libelle;
}

const telephonique = (cle: string): boolean => /telephone|tel|whatsapp/i.test(cle);

export function estChampTelephone(champ: Pick<ChampDecrit, 'cle'>): boolean {
  return telephonique(champ.cle);
}

/** The field is shown and summed as money. */
export function champMontant(champ: Pick<ChampDecrit, 'cle' | 'type'>): boolean {
  return estMontant(champ.cle, champ.type);
}

/** Catalogue label without currency mention, with cleaned ends: the base of the form label. */
function libelleNettoye(libelle: string): string {
  const sansDevise = espaces(libelle.replace(MENTION_DEVISE, ' '));
  return majusculeInitiale(nettoyerFinDeLibelle(sansDevise)) || sansDevise;
}

/** Form label before the currency suffix. */
export function libelleSansDevise(champ: ChampDecrit): string {
  const base = espaces(champ.libelle.replace(MENTION_DEVISE, ' '));
  if (base.toLowerCase() === 'mode de règlement') return 'Mode règlement';
  return libelleNettoye(champ.libelle);
}

const suffixeDevise = (champ: ChampDecrit, devise: string): string =>
  champMontant(champ) ? ` (${devise})` : '';

/** The label a form shows for a field (alone; duplicates are settled by `presentationChamps`). */
export function libelleFormulaire(champ: ChampDecrit, devise: string): string {
  return libelleSansDevise(champ) + suffixeDevise(champ, devise);
}

export function placeholderChamp(champ: ChampDecrit, libelleBase: string = libelleSansDevise(champ)): string {
  if (champMontant(champ)) return 'Ex. 25 000';
  if (champ.type === 'entier') return 'Ex. 1';
  if (telephonique(champ.cle)) return `Ex. ${EXEMPLE_TELEPHONE}`;
  if (champ.type === 'textarea') return 'Précisions ou notes (facultatif)';
  return `Saisir ${libelleBase.toLowerCase()}`;
}

export function hintChamp(champ: ChampDecrit, label: string = libelleFormulaire(champ, 'FCFA')): string {
  const entre = TEXTE_ENTRE_PARENTHESES.exec(champ.libelle);
  if (entre) {
    const dedans = entre[1].trim();
    if (dedans && !HINT_SANS_TEXTE.has(dedans.toLowerCase())) return majusculeInitiale(dedans);
  }
  if (champMontant(champ)) return 'Chiffres uniquement (espaces auto)';
  if (champ.type === 'calcule') return 'Calcul automatique en temps réel';
  if (champ.type === 'select' || champ.type === 'statut') return 'Choisir une option';
  if (champ.type === 'textarea') return 'Notes facultatives';
  return `Renseigner : ${label.toLowerCase()}`;
}

const POIDS_LARGES = new Set(['M', 'W', '@', '#', '%']);
const MAJUSCULES = /^[A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ]$/;
const POIDS_ETROITS = new Set(['i', 'l', '1', '!', '.', ',', ';', ':', "'", '’', '|', '(', ')', '[', ']', '{', '}', ' ']);
const POIDS_MOYENS = new Set(['f', 'r', 't', 'j', '-', '/']);

function poidsCaractere(c: string): number {
  if (POIDS_LARGES.has(c)) return 0.9;
  if (MAJUSCULES.test(c)) return 0.66;
  if (c === 'm' || c === 'w') return 0.76;
  if (POIDS_ETROITS.has(c)) return 0.31;
  if (POIDS_MOYENS.has(c)) return 0.41;
  return 0.54;
}

/** Estimated width in em of a label, with " *" for a required field. */
export function largeurLibelleEm(label: string, obligatoire: boolean): number {
  const texte = obligatoire ? `${label} *` : label;
  let somme = 0;
  for (const c of texte) somme += poidsCaractere(c);
  return Math.round(somme * 100) / 100;
}
