// Texts of the list header and of the record references.
import type { Fiche } from '../../core/fiche';

const PROPRIETES_REFERENCE = [
  'numero_evenement', 'numero_contrat', 'reference_versement', 'reference_dossier', 'immatriculation',
  'nom_complet', 'designation', 'libelle', 'numero_dossier', 'code_client', 'code_produit',
  'reference_article', 'numero', 'id',
];

/** The text naming a record in the row-action sheet and its delete label. */
export function referenceFiche(fiche: Record<string, unknown>): string {
  for (const p of PROPRIETES_REFERENCE) {
    const v = fiche[p];
    if (v !== undefined && v !== null && String(v).trim() !== '') return String(v);
  }
  return '';
}

/** While the list is read (in place of the list, or of its counter while earlier rows are shown). */
export const TEXTE_CHARGEMENT = 'Chargement des données locales...';

/** The counter line under the module name. */
export function ligneCompteur(fiches: readonly Pick<Fiche, 'est_exemple'>[], peutEcrire: boolean): string {
  const n = fiches.length;
  let t = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (n > 0 && fiches.every((f) => f.est_exemple === true)) t += ' (exemples)';
  if (!peutEcrire) t += ' · Lecture seule';
  return t;
}
