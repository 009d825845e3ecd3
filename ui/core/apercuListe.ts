// The first screen of a register's list, remembered on this device as the ids of the first rows
// of its default view (no search, no filter, default sort), so that reopening the list can show
// them while the whole store is still being read. Every write to the register forgets them
// (the database calls `oublierApercu`), and rows read before a write are never remembered after it.
import { effacerCle, ecrireCle, lireCle } from './stockage';

/** Rows remembered: more than a tall window shows. */
export const RANGS_APERCU = 50;
/** Longest id kept (the application's ids are far shorter). */
const LONGUEUR_ID_MAX = 200;

const cle = (table: string, formation: boolean): string => `mavelo.apercu.${table}.${formation ? 'formation' : 'registre'}`;

/** Writes to each register made from this page, counted since it loaded. */
const ecritures = new Map<string, number>();

export function nombreEcritures(table: string): number {
  return ecritures.get(table) ?? 0;
}

/** A write to the register is under way: its remembered first rows no longer hold. */
export function oublierApercu(table: string): void {
  ecritures.set(table, nombreEcritures(table) + 1);
  effacerCle('local', cle(table, false));
  effacerCle('local', cle(table, true));
}

/**
 * Remembers the first rows of the default view, as read when the register had had
 * `ecrituresLues` writes; nothing is kept when it has had more since.
 */
export function retenirApercu(table: string, formation: boolean, ids: readonly string[], ecrituresLues: number): void {
  if (nombreEcritures(table) !== ecrituresLues) return;
  const valeur = JSON.stringify(ids.slice(0, RANGS_APERCU));
  if (lireCle('local', cle(table, formation)) !== valeur) ecrireCle('local', cle(table, formation), valeur);
}

/** The remembered ids, in list order; none when nothing valid is kept. */
export function idsApercu(table: string, formation: boolean): string[] {
  const brut = lireCle('local', cle(table, formation));
  if (brut === null || brut.length > RANGS_APERCU * (LONGUEUR_ID_MAX + 4) + 2) return [];
  try {
    const v: unknown = JSON.parse(brut);
    if (!Array.isArray(v) || v.length > RANGS_APERCU) return [];
    return v.every((id) => typeof id === 'string' && id.length > 0 && id.length <= LONGUEUR_ID_MAX) ? (v as string[]) : [];
  } catch {
    return [];
  }
}
