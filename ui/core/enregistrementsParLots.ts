// Saving many records of one module in one transaction (an import's rows): each record is built
// by the same rule as a single save, and each gets its own audit entry, chained in order.
import { nouvelUuid } from './aleatoire';
import { base, CLE_TOMBSTONES, verifierTableModule } from './base';
import { exigerEcriture } from './droits';
import type { Acteur, Fiche, ValeursFiche } from './fiche';
import { ajouterEntreesJournal, type NouvelleEntree } from './journal';
import { finPhase } from './phases';
import { lireListeTombstones, retirerTombstones } from './tombstones';
import { ecrireParPaquets, PAQUET_ECRITURE } from './tranches';
import { texteDonne, versionSuivante } from './versionFiche';

/**
 * Saves every record of `lot` in order, all or none: the records, their deletion markers dropped
 * and one `CREATION` or `MODIFICATION` entry each (outside training mode). A record carrying the
 * `op_uuid` already stored for its `id` is a replay and changes nothing. Returns the stored
 * records in the order given.
 */
export async function enregistrerFichesParLot(
  table: string,
  lot: readonly ValeursFiche[],
  acteur: Acteur,
  formation = false,
): Promise<Fiche[]> {
  verifierTableModule(table);
  exigerEcriture(acteur);
  if (lot.length === 0) return [];
  const db = base();
  const store = db.tableModule(table);
  const maintenant = new Date().toISOString();
  const demandes = lot.map((partiel) => {
    const donne = texteDonne(partiel.id);
    return { partiel, id: donne ?? nouvelUuid(), donne: donne !== undefined, opUuid: texteDonne(partiel.op_uuid) ?? nouvelUuid() };
  });
  let t = performance.now();
  const resultatLot = await db.transaction('rw', [store, db.journal, db.meta], async () => {
    t = finPhase('lot:ouverture', t);
    // The latest state of each id: what is stored, then what this batch wrote before. Only the
    // ids the caller gave are looked up; a new random one names no stored record.
    const courantes = new Map<string, Fiche | undefined>();
    const ids = [...new Set(demandes.filter((d) => d.donne).map((d) => d.id))];
    const stockees = ids.length > 0 ? await store.bulkGet(ids) : [];
    ids.forEach((id, i) => courantes.set(id, stockees[i]));
    t = finPhase('lot:relecture', t);
    const resultat: Fiche[] = [];
    const ecrites: Fiche[] = [];
    const entrees: NouvelleEntree[] = [];
    for (const { partiel, id, opUuid } of demandes) {
      const stocke = courantes.get(id);
      if (stocke && stocke.op_uuid === opUuid) {
        resultat.push(stocke);
        continue;
      }
      const fiche = versionSuivante(stocke, partiel, id, opUuid, maintenant, formation);
      courantes.set(id, fiche);
      ecrites.push(fiche);
      resultat.push(fiche);
      entrees.push({
        utilisateur: acteur.identifiant,
        action: stocke ? 'MODIFICATION' : 'CREATION',
        cible: `${table}:${id}`,
        details: `version=${fiche.version_enregistrement}`,
      });
    }
    t = finPhase('lot:versions', t);
    // The requests are all queued before waiting on any: the journal's chain end is read (and
    // the entries hashed) while the database is still writing the records.
    const ecritures: Promise<unknown>[] = [];
    if (!formation && ecrites.length > 0) {
      ecritures.push(ajouterEntreesJournal(entrees));
      ecritures.push(
        db.meta.get(CLE_TOMBSTONES).then(async (entree) => {
          const liste = lireListeTombstones(entree?.valeur);
          const reste = retirerTombstones(liste, table, new Set(ecrites.map((f) => f.id)));
          if (reste !== liste) await db.meta.put({ cle: CLE_TOMBSTONES, valeur: reste });
        }),
      );
    }
    ecritures.push(ecrireParPaquets(ecrites, PAQUET_ECRITURE, (paquet) => store.bulkPut(paquet)));
    await Promise.all(ecritures);
    t = finPhase('lot:ecritures', t);
    return resultat;
  });
  finPhase('lot:validation', t);
  return resultatLot;
}
