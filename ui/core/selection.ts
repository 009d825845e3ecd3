// The set of selected record ids of a list.

type AvecId = { readonly id: unknown };

/** Ticked when the list is not empty and all its records are selected. */
export function toutEstSelectionne(selection: ReadonlySet<string>, liste: readonly AvecId[]): boolean {
  return liste.length > 0 && liste.every((f) => selection.has(String(f.id)));
}

/** "Tout sélectionner": selects the whole list, or clears the selection when it is all selected already. */
export function basculerToutSelectionner(selection: ReadonlySet<string>, liste: readonly AvecId[]): Set<string> {
  return toutEstSelectionne(selection, liste) ? new Set() : new Set(liste.map((f) => String(f.id)));
}

export function basculerSelection(selection: ReadonlySet<string>, id: string): Set<string> {
  const s = new Set(selection);
  if (s.has(id)) s.delete(id);
  else s.add(id);
  return s;
}

/** Deleted ids leave the selection. */
export function retirerDeSelection(selection: ReadonlySet<string>, ids: readonly string[]): Set<string> {
  const s = new Set(selection);
  for (const id of ids) s.delete(id);
  return s;
}

/**
 * The selected records among those listed, in listed order: what the selection's count and
 * actions stand for once a search or filter has hidden some selected records.
 */
export function selectionVisible<T extends AvecId>(selection: ReadonlySet<string>, liste: readonly T[]): T[] {
  return selection.size === 0 ? [] : liste.filter((f) => selection.has(String(f.id)));
}
