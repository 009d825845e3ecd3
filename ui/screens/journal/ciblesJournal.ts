// The journal names a record by "table:id", as stored and chained; the screen shows the module
// and the record's number instead, the stored target staying in the cell's title.
import { base } from '../../core/base';
import { moduleParTable } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import { referenceFiche } from '../../core/referenceFiche';

/** The module table and record id a target names, or null for any other target. */
export function ficheCiblee(cible: string): { table: string; id: string } | null {
  const i = cible.indexOf(':');
  if (i <= 0) return null;
  const table = cible.slice(0, i);
  const id = cible.slice(i + 1);
  return moduleParTable(table) && id !== '' ? { table, id } : null;
}

/** "Module · number" for a record still held, else "Module · start of its id" for one deleted since. */
export function cibleAffichee(cible: string, fiches: ReadonlyMap<string, Fiche>): string {
  const visee = ficheCiblee(cible);
  if (!visee) return cible;
  const module = moduleParTable(visee.table)!;
  const fiche = fiches.get(cible);
  return `${module.nomCourt} · ${fiche ? referenceFiche(module, fiche) : visee.id.slice(0, 8)}`;
}

/** The records the targets name, read table by table, keyed by their target. */
export async function lireFichesCiblees(cibles: readonly string[]): Promise<Map<string, Fiche>> {
  const parTable = new Map<string, Set<string>>();
  for (const c of cibles) {
    const visee = ficheCiblee(c);
    if (visee) parTable.set(visee.table, (parTable.get(visee.table) ?? new Set()).add(visee.id));
  }
  const trouvees = new Map<string, Fiche>();
  for (const [table, ids] of parTable) {
    const fiches = await base()
      .tableModule(table)
      .bulkGet([...ids]);
    for (const f of fiches) if (f) trouvees.set(`${table}:${f.id}`, f);
  }
  return trouvees;
}
