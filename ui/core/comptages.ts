// Records per module, training records never counted.
import { CATALOGUE } from './catalogue';
import { base } from './base';
import type { Fiche } from './fiche';
import { estFicheReelle, fichesReelles } from './fichesReelles';

export type Comptages = Record<string, number>;

export async function compterFichesLocales(): Promise<Comptages> {
  const db = base();
  const nombres = await Promise.all(CATALOGUE.map((m) => db.tableModule(m.table).filter(estFicheReelle).count()));
  return Object.fromEntries(CATALOGUE.map((m, i) => [m.id, nombres[i]]));
}

export function compterFichesDistantes(tables: Readonly<Record<string, readonly Fiche[] | undefined>>): Comptages {
  return Object.fromEntries(CATALOGUE.map((m) => [m.id, fichesReelles(tables[m.table] ?? []).length]));
}

export const totalComptages = (c: Readonly<Comptages>): number => CATALOGUE.reduce((s, m) => s + (c[m.id] ?? 0), 0);
