// Whether a record that comes from outside (a backup file) holds what the catalogue says each
// of its fields holds, read the way the form and the lists read stored values.
import type { DescripteurChamp, DescripteurModule } from './catalogue';
import { lireNombre } from './nombres';
import { estVersionValide } from './versionFiche';

const estTexte = (v: unknown): v is string => typeof v === 'string';

/** A field's stored value: a number field holds a finite number or a text that reads as one (or is empty); any other holds text or a number. */
export function valeurConforme(champ: Pick<DescripteurChamp, 'type'>, v: unknown): boolean {
  if (v === undefined || v === null) return true;
  if (champ.type === 'entier' || champ.type === 'montant' || champ.type === 'calcule') {
    if (typeof v === 'number') return Number.isFinite(v);
    return estTexte(v) && (v.trim() === '' || Number.isFinite(lireNombre(v)));
  }
  return estTexte(v) || (typeof v === 'number' && Number.isFinite(v));
}

/** The envelope's fields, checked as a save writes them. */
const ENVELOPPE: readonly [string, (v: unknown) => boolean][] = [
  ['id', (v) => estTexte(v) && v !== ''],
  ['op_uuid', estTexte],
  ['version_enregistrement', estVersionValide],
  ['cree_le', estTexte],
  ['modifie_le', estTexte],
  ['est_formation', (v) => typeof v === 'boolean'],
  ['est_exemple', (v) => typeof v === 'boolean'],
];

/**
 * The first thing wrong with a record, as the name of its field (the catalogue label for a
 * field, the technical name for the envelope), or undefined when it may be stored. A record
 * that is not an object gives "fiche".
 */
export function premierDefautFiche(module: DescripteurModule, fiche: unknown): string | undefined {
  if (typeof fiche !== 'object' || fiche === null || Array.isArray(fiche)) return 'fiche';
  const f = fiche as Record<string, unknown>;
  for (const [cle, valide] of ENVELOPPE) if (!valide(f[cle])) return cle;
  for (const champ of module.champs) if (!valeurConforme(champ, f[champ.cle])) return champ.libelle;
  return undefined;
}
