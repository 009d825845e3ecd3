// Placeholders, hints and label widths of a form's fields; the labels themselves are the
// ones documents reuse (core/libellesChamps).
import { champMontant, libelleFormulaire, libelleSansDevise, majusculeInitiale } from '../../core/libellesChamps';
import type { ChampDecrit } from './typesChamp';

const TEXTE_ENTRE_PARENTHESES = /\(([^)]*)\)/;
const HINT_SANS_TEXTE = new Set(['fcfa', 'xaf', 'xof', 'cdf', 'auto']);

export const EXEMPLE_TELEPHONE = '+242 06 612 34 56';

const telephonique = (cle: string): boolean => /telephone|tel|whatsapp/i.test(cle);

export function estChampTelephone(champ: Pick<ChampDecrit, 'cle'>): boolean {
  return telephonique(champ.cle);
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
