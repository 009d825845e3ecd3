// The label of each field as forms head it and documents reuse it: the catalogue label
// without its currency mention and with cleaned ends, then the organisation's currency for
// amounts. Pure, so that forms, record sheets and documents all read the same text.
import type { DescripteurChamp } from './catalogue';
import { estMontant } from './nombres';

/** The part of a field descriptor its label is made from. */
export type ChampLibelle = Pick<DescripteurChamp, 'cle' | 'libelle' | 'type'>;

const MENTION_DEVISE = /\s*\(\s*(?:f\s*cfa|fcfa|xaf|xof|cdf|usd|eur)\s*\)/gi;
const SEPARATEUR_FINAL = /\s*(?:\/|&|-|,|:|;|\.\.\.|…)\s*$/;
const PETIT_MOT_FINAL = /\s+(?:au|aux|de|du|des|d['’]|l['’]|la|le|les|et|ou|en|à|pour|par|sur|avec)$/i;

const espaces = (t: string): string => t.replace(/\s+/g, ' ').trim();

export const majusculeInitiale = (t: string): string => (t ? t.charAt(0).toUpperCase() + t.slice(1) : t);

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

/** The field is shown and summed as money. */
export function champMontant(champ: Pick<ChampLibelle, 'cle' | 'type'>): boolean {
  return estMontant(champ.cle, champ.type);
}

/** Catalogue label without currency mention, with cleaned ends: the base of the form label. */
function libelleNettoye(libelle: string): string {
  const sansDevise = espaces(libelle.replace(MENTION_DEVISE, ' '));
  return majusculeInitiale(nettoyerFinDeLibelle(sansDevise)) || sansDevise;
}

/** Form label before the currency suffix. */
export function libelleSansDevise(champ: ChampLibelle): string {
  const base = espaces(champ.libelle.replace(MENTION_DEVISE, ' '));
  if (base.toLowerCase() === 'mode de règlement') return 'Mode règlement';
  return libelleNettoye(champ.libelle);
}

const suffixeDevise = (champ: ChampLibelle, devise: string): string => (champMontant(champ) ? ` (${devise})` : '');

/** The label a form shows for a field alone (duplicates are settled by `libellesChamps`). */
export function libelleFormulaire(champ: ChampLibelle, devise: string): string {
  return libelleSansDevise(champ) + suffixeDevise(champ, devise);
}

export interface LibelleChamp {
  /** The label before the currency suffix. */
  base: string;
  label: string;
}

/**
 * The labels of a form's fields, in order. Two fields ending with the same label would be
 * indistinguishable: both fall back on their catalogue wording.
 */
export function libellesChamps(champs: readonly ChampLibelle[], devise: string): LibelleChamp[] {
  const bases = champs.map((c) => libelleSansDevise(c));
  const labels = champs.map((c, i) => bases[i] + suffixeDevise(c, devise));
  const compte = new Map<string, number>();
  for (const l of labels) compte.set(l.toLowerCase(), (compte.get(l.toLowerCase()) ?? 0) + 1);
  champs.forEach((c, i) => {
    if ((compte.get(labels[i].toLowerCase()) ?? 0) > 1) {
      bases[i] = espaces(c.libelle.replace(MENTION_DEVISE, ' ')) || c.libelle;
      labels[i] = bases[i] + suffixeDevise(c, devise);
    }
  });
  return champs.map((_c, i) => ({ base: bases[i], label: labels[i] }));
}

/** Form label of each field key of a module, as documents and the record sheet head them. */
export function libellesFormulaire(champs: readonly ChampLibelle[], devise: string): Map<string, string> {
  const libelles = libellesChamps(champs, devise);
  return new Map(champs.map((c, i) => [c.cle, libelles[i].label]));
}
