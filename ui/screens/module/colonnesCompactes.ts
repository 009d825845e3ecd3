// The three or four columns of the phone list, their short headings and alignments.
import type { DescripteurModule } from '../../core/catalogue';
import { estMontant } from '../../core/nombres';

import type { Alignement } from '../../core/affichage';

export type { Alignement };

export interface ColonneCompacte {
  cle: string;
  libelleCourt: string;
  alignement: Alignement;
  estStatut: boolean;
  estMontant: boolean;
}

const sansAccents = (t: string): string => t.normalize('NFD').replace(/[\u0300-\u036f]/g, '');

/** Short heading of a phone column. */
export function libelleCourtColonne(libelle: string, estColonneStatut: boolean): string {
  if (estColonneStatut) return 'Statut';
  const t = libelle.trim();
  const simple = sansAccents(t).toLowerCase();
  if (['numero', 'n°', 'reference', 'ref.'].some((d) => simple.startsWith(d))) return 'Réf.';
  if (t.startsWith('Date')) return 'Date';
  if (t.startsWith('Coût')) return 'Coût';
  if (t.startsWith('Montant') || t.startsWith('Total')) return 'Montant';
  if (t.startsWith('Prix') || t.startsWith('Valeur')) return 'Prix';
  const sansParentheses = t
    .replace(/\([^)]*\)/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  if ([...sansParentheses].length <= 12) return sansParentheses;
  const premier = sansParentheses.split(' ')[0];
  const n = [...premier].length;
  return n >= 3 && n <= 12 ? premier : t;
}

/** Which catalogue columns the phone list shows, in order. */
export function choisirColonnesCompactes(module: DescripteurModule): string[] {
  const champ = (cle: string) => module.champs.find((c) => c.cle === cle);
  const cles = module.colonnes;
  if (cles.length === 0) return [];
  const choisies = [cles[0]];
  const statut = cles.find((k) => champ(k)?.type === 'statut');
  const montant = cles.slice(1).find((k) => {
    const c = champ(k);
    return c !== undefined && estMontant(c.cle, c.type);
  });
  const cible = statut ? 2 : 3;
  for (const k of cles) {
    if (choisies.length >= cible) break;
    if (k === statut || k === montant || choisies.includes(k)) continue;
    choisies.push(k);
  }
  if (montant && !choisies.includes(montant)) {
    if (choisies.length < cible || choisies.length < 2) choisies.push(montant);
    else choisies[choisies.length - 1] = montant;
  }
  if (statut && !choisies.includes(statut)) choisies.push(statut);
  return choisies;
}

export function colonnesCompactes(module: DescripteurModule): ColonneCompacte[] {
  return choisirColonnesCompactes(module).map((cle) => {
    const c = module.champs.find((f) => f.cle === cle);
    const type = c?.type ?? 'texte';
    const montant = c !== undefined && estMontant(cle, type);
    const statut = type === 'statut';
    const alignement: Alignement = montant || type === 'entier' ? 'right' : statut || type === 'date' ? 'center' : 'left';
    return {
      cle,
      libelleCourt: libelleCourtColonne(c?.libelle ?? cle, statut),
      alignement,
      estStatut: statut,
      estMontant: montant,
    };
  });
}
