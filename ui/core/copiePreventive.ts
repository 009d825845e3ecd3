// The preventive copy taken before an update is installed: every module record, the
// organisation identity and the number of accounts, kept in `meta` (overwritten each
// time) and recorded in the audit journal in the same transaction.
import { base, CLE_SAUVEGARDE_PREVENTIVE, CLE_STRUCTURE, tablesModules } from './base';
import { IDENTIFIANT_APPLICATION, VERSION_APPLICATION } from './identity';
import { ajouterEntreeJournal } from './journal';

export const ACTION_SAUVEGARDE_PREVENTIVE = 'SAUVEGARDE_PREVENTIVE_MAJ';

/** Writes the copy and its audit entry; returns the number of records it holds. */
export async function ecrireCopiePreventive(utilisateur: string): Promise<number> {
  const db = base();
  const noms = tablesModules();
  const stores = [db.meta, db.journal, db.comptes, db.parametres, ...noms.map((t) => db.tableModule(t))];
  return db.transaction('rw', stores, async () => {
    const tables: Record<string, unknown[]> = {};
    let total = 0;
    for (const nom of noms) {
      const fiches = await db.tableModule(nom).toArray();
      tables[nom] = fiches;
      total += fiches.length;
    }
    const structure = (await db.parametres.get(CLE_STRUCTURE))?.valeur ?? null;
    await db.meta.put({
      cle: CLE_SAUVEGARDE_PREVENTIVE,
      valeur: {
        cree_le_utc: new Date().toISOString(),
        version_avant_maj: VERSION_APPLICATION,
        identifiant_paquet: IDENTIFIANT_APPLICATION,
        total_fiches: total,
        structure,
        comptes_nb: await db.comptes.count(),
        tables,
      },
    });
    await ajouterEntreeJournal(utilisateur, ACTION_SAUVEGARDE_PREVENTIVE, VERSION_APPLICATION, `${total} fiche(s) protégées`);
    return total;
  });
}
