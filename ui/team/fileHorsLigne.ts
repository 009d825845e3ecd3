// A collaborator's changes made while the owner's device was out of reach: kept in local
// storage (per browser, not per account) and laid over the tables pulled from the owner.
import type { Fiche } from '../core/fiche';
import { ecrireCle, lireCle } from '../core/stockage';

export const CLE_FILE_HORS_LIGNE = 'mavelo-wifi-offline-queue';

/** A change as sent to the owner's device (without `force`). */
export type MutationWifi =
  | { op_uuid: string; type: 'upsert'; table: string; record: Fiche; base_version?: number; cree_le: string }
  | { op_uuid: string; type: 'delete'; table: string; id: string; cree_le: string };

export type TablesVue = Record<string, Fiche[]>;

const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);

function mutationLue(v: unknown): MutationWifi | null {
  if (!estObjet(v) || typeof v.op_uuid !== 'string' || typeof v.table !== 'string') return null;
  if (v.type === 'upsert' && estObjet(v.record) && typeof v.record.id === 'string') return v as unknown as MutationWifi;
  if (v.type === 'delete' && typeof v.id === 'string') return v as unknown as MutationWifi;
  return null;
}

/** The stored queue, oldest first; an unreadable queue reads as empty. */
export function lireFile(): MutationWifi[] {
  try {
    const v: unknown = JSON.parse(lireCle('local', CLE_FILE_HORS_LIGNE) ?? '[]');
    return Array.isArray(v) ? v.map(mutationLue).filter((m): m is MutationWifi => m !== null) : [];
  } catch {
    return [];
  }
}

export function ecrireFile(file: readonly MutationWifi[]): void {
  ecrireCle('local', CLE_FILE_HORS_LIGNE, JSON.stringify(file));
}

/** The queue with `m` appended; a queued change with the same `op_uuid` is taken out first. */
export function enfiler(file: readonly MutationWifi[], m: MutationWifi): MutationWifi[] {
  return [...file.filter((x) => x.op_uuid !== m.op_uuid), m];
}

const idDe = (m: MutationWifi): string => (m.type === 'upsert' ? m.record.id : m.id);

/** The queue without the changes of one record. */
export function retirerPourFiche(file: readonly MutationWifi[], table: string, id: string): MutationWifi[] {
  return file.filter((m) => !(m.table === table && idDe(m) === id));
}

/**
 * The tables with the queue laid over them in queue order: an upsert replaces the record with
 * the same id or comes first when absent; a delete removes the record.
 */
export function poserFileSurTables(tables: Readonly<Record<string, readonly Fiche[]>>, file: readonly MutationWifi[]): TablesVue {
  const vue: TablesVue = {};
  for (const [nom, fiches] of Object.entries(tables)) vue[nom] = [...fiches];
  for (const m of file) {
    const table = (vue[m.table] ??= []);
    const i = table.findIndex((f) => f.id === idDe(m));
    if (m.type === 'delete') {
      if (i >= 0) table.splice(i, 1);
    } else if (i >= 0) table[i] = m.record;
    else table.unshift(m.record);
  }
  return vue;
}
