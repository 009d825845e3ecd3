// Reads the records the summary report is made of: the local stores on the owner's
// device, the pulled tables in collaborator mode.
import { CATALOGUE } from '../../core/catalogue';
import { lireToutesFiches } from '../../core/base';
import type { Fiche } from '../../core/fiche';
import type { ContexteSession } from '../shell/contrat';
import { donneesSynthese, type DonneesSynthese } from './synthese';

export async function lireDonneesSynthese(session: ContexteSession): Promise<DonneesSynthese> {
  let tables: Record<string, readonly Fiche[] | undefined>;
  if (session.collaborateur) tables = { ...(session.tablesDistantes ?? {}) };
  else {
    const listes = await Promise.all(CATALOGUE.map((m) => lireToutesFiches(m.table)));
    tables = Object.fromEntries(CATALOGUE.map((m, i) => [m.table, listes[i]]));
  }
  return donneesSynthese(CATALOGUE, tables, session.structure.devise);
}
