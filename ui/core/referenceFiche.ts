// How a person names a record: its number, the value of its module's first list column, as
// the lists show it. The id is for storage; only its first characters stand in when the number is empty.
import type { DescripteurModule } from './catalogue';

export function referenceFiche(module: Pick<DescripteurModule, 'colonnes'>, fiche: Record<string, unknown>): string {
  const v = fiche[module.colonnes[0]];
  if (v !== undefined && v !== null && String(v).trim() !== '') return String(v);
  return String(fiche.id ?? '').slice(0, 8);
}
