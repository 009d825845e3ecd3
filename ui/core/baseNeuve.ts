// Tests and benchmarks each start from an empty database. The open connection is dropped
// first, so that the next use opens the new database instead of reusing the deleted one.
import Dexie from 'dexie';
import { fermerBase, NOM_BASE } from './base';

/** Closes and deletes the database; the next use opens an empty one. */
export async function baseNeuve(): Promise<void> {
  fermerBase();
  await Dexie.delete(NOM_BASE);
}
