// Saving and deleting module records: the record, its deletion marker and its audit entry are
// written in one transaction, or nothing is.
import { ajouterEntreeJournal } from './journal';
import { nouvelUuid } from './aleatoire';
import { base, CLE_TOMBSTONES, verifierTableModule } from './base';
import { exigerEcriture, exigerSuppression } from './droits';
import type { Acteur, Fiche, Tombstone, ValeursFiche } from './fiche';
import { fusionnerListesTombstones, lireListeTombstones, retirerTombstone } from './tombstones';
import { texteDonne, versionSuivante } from './versionFiche';

/**
 * Creates or updates one record. The new version is the stored record overlaid by the caller's
 * properties, overlaid by the envelope. A save carrying the `op_uuid` already stored for that
 * `id` is a replay: the stored record comes back and nothing changes. Outside training mode the
 * record's deletion marker is dropped and a `CREATION` or `MODIFICATION` entry is appended.
 * A failing write or append leaves everything as it was and rejects with the error.
 */
export async function enregistrerFiche(
  table: string,
  partiel: ValeursFiche,
  acteur: Acteur,
  formation = false,
): Promise<Fiche> {
  verifierTableModule(table);
  exigerEcriture(acteur);
  return ecrireFiche(table, partiel, acteur.identifiant, formation);
}

/**
 * A collaborator's change taken from the owner's Wi-Fi server, which checked the sender's role
 * before accepting it: saved like any other change, journalled under the sender's identifier.
 */
export async function appliquerFicheTiree(table: string, fiche: ValeursFiche, utilisateur: string): Promise<Fiche> {
  verifierTableModule(table);
  return ecrireFiche(table, fiche, utilisateur, false);
}

async function ecrireFiche(table: string, partiel: ValeursFiche, utilisateur: string, formation: boolean): Promise<Fiche> {
  const db = base();
  const store = db.tableModule(table);
  const maintenant = new Date().toISOString();
  const id = texteDonne(partiel.id) ?? nouvelUuid();
  const opUuid = texteDonne(partiel.op_uuid) ?? nouvelUuid();
  return db.transaction('rw', [store, db.journal, db.meta], async () => {
    const stocke = await store.get(id);
    if (stocke && stocke.op_uuid === opUuid) return stocke;
    const fiche = versionSuivante(stocke, partiel, id, opUuid, maintenant, formation);
    const version = fiche.version_enregistrement;
    await store.put(fiche);
    if (!formation) {
      const liste = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
      const reste = retirerTombstone(liste, table, id);
      if (reste !== liste) await db.meta.put({ cle: CLE_TOMBSTONES, valeur: reste });
      await ajouterEntreeJournal(
        utilisateur,
        stocke ? 'MODIFICATION' : 'CREATION',
        `${table}:${id}`,
        `version=${version}`,
      );
    }
    return fiche;
  });
}

/**
 * Deletes records of one module store (unknown ids are ignored), leaves one deletion marker per
 * id and one `SUPPRESSION_GROUPEE` entry for the batch. Returns the number of ids given.
 */
export async function supprimerFiches(table: string, ids: readonly string[], acteur: Acteur): Promise<number> {
  verifierTableModule(table);
  if (ids.length === 0) return 0;
  exigerSuppression(acteur);
  return effacerFiches(table, ids, acteur.identifiant);
}

/** A collaborator's deletion taken from the owner's Wi-Fi server, which checked the sender's role. */
export async function supprimerFicheTiree(table: string, id: string, utilisateur: string): Promise<void> {
  verifierTableModule(table);
  await effacerFiches(table, [id], utilisateur);
}

async function effacerFiches(table: string, ids: readonly string[], utilisateur: string): Promise<number> {
  const db = base();
  const store = db.tableModule(table);
  const liste = ids.map((id) => String(id));
  return db.transaction('rw', [store, db.journal, db.meta], async () => {
    const maintenant = new Date().toISOString();
    await store.bulkDelete(liste);
    const marques: Tombstone[] = liste.map((id) => ({ table, id, deleted_at: maintenant, deleted_by: utilisateur }));
    const existants = lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur);
    await db.meta.put({ cle: CLE_TOMBSTONES, valeur: fusionnerListesTombstones(existants, marques) });
    await ajouterEntreeJournal(utilisateur, 'SUPPRESSION_GROUPEE', table, `nb=${liste.length}`);
    return liste.length;
  });
}
