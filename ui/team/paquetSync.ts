// Synchronisation packets between two installations that cannot share a Wi-Fi: export of the
// registers and deletion markers to a JSON file, and import of such a file (deletions first,
// then each module table), with the parallel edits set aside for a person to settle.
import { enregistrerFichier } from '../bridge/fichiers';
import { texteVersBase64 } from '../bridge/base64';
import { nouvelUuid } from '../core/aleatoire';
import { lireTombstones, lireToutesFiches, tablesModules } from '../core/base';
import { ajouterConflits, type Conflit } from '../core/conflitsEnAttente';
import { raisonEchecEcriture } from '../core/echecStockage';
import { appliquerTombstonesRecus, integrerFichesRecues } from '../core/ecrituresRecues';
import type { Acteur, Fiche, Tombstone } from '../core/fiche';
import { fichesReelles } from '../core/fichesReelles';
import { ecrireCle, lireCle } from '../core/stockage';
import { decoupeur } from '../core/tranches';
import { comparerTable } from './comparerTable';
import { lirePaquetRecu, PaquetInvalide, TAILLE_MAX_PAQUET, type PaquetRecu } from './paquetRecu';
import { MESSAGE_PAQUET_INVALIDE, messageExport, messageImport, messageImportPaquetInterrompu } from './textesSync';

export const VERSION_FORMAT_PAQUET = 1;
/** Records classified and written in one transaction; the page may answer between two. */
export const FICHES_PAR_TRANCHE = 1000;
export const TYPE_MIME_PAQUET = 'application/json';
const CLE_APPAREIL = 'mavelo-sync-appareil';

export interface PaquetSync {
  version_format: number;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, Fiche[]>;
  tombstones: Tombstone[];
}

/** "sync-cvr-" + milliseconds since 1970 + ".json". */
export const nomFichierPaquet = (maintenant: Date): string => `sync-cvr-${maintenant.getTime()}.json`;

/** A short identifier of this device, drawn once and kept in browser storage (only informative). */
function identifiantAppareil(): string {
  const connu = lireCle('local', CLE_APPAREIL);
  if (connu) return connu;
  const nouveau = `cvr-${nouvelUuid().slice(0, 8)}`;
  ecrireCle('local', CLE_APPAREIL, nouveau);
  return nouveau;
}

/** Every module table in catalogue order without its training records, and the tombstone list. */
export async function construirePaquet(maintenant: Date = new Date()): Promise<PaquetSync> {
  const tables: Record<string, Fiche[]> = {};
  for (const table of tablesModules()) tables[table] = fichesReelles(await lireToutesFiches(table));
  return {
    version_format: VERSION_FORMAT_PAQUET,
    appareil_emetteur: identifiantAppareil(),
    genere_le: maintenant.toISOString(),
    tables,
    tombstones: await lireTombstones(),
  };
}

export interface ResultatPaquet {
  ok: boolean;
  message: string;
}

/** Builds the packet and saves it through the host; the message says how many deletions it carries. */
export async function exporterPaquet(maintenant: Date = new Date()): Promise<ResultatPaquet> {
  const paquet = await construirePaquet(maintenant);
  const enregistrement = await enregistrerFichier({
    nomFichier: nomFichierPaquet(maintenant),
    typeMime: TYPE_MIME_PAQUET,
    contenuBase64: texteVersBase64(JSON.stringify(paquet, null, 2)),
  });
  if (!enregistrement.ok) return { ok: false, message: enregistrement.message };
  return { ok: true, message: messageExport(paquet.tombstones.length, enregistrement.message) };
}

export interface BilanImport extends ResultatPaquet {
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  conflits: number;
  /** The file was good but a write failed: some of it may be in the database already. */
  echecEcriture?: boolean;
}

const echec = (message = MESSAGE_PAQUET_INVALIDE): BilanImport => ({
  ok: false,
  message,
  ajoutes: 0,
  remplaces: 0,
  supprimes: 0,
  conflits: 0,
});

/**
 * Imports a parsed packet: the whole packet is checked first, so an invalid one writes nothing.
 * Then the deletions, then each module table in catalogue order (added, then replaced records,
 * written as they came), slice by slice so that the page keeps answering; the deletions and
 * edits of a record changed here since the other side's copy join the pending conflicts. A
 * storage failure midway keeps what was written before it and is reported as the device's, so
 * that the person keeps the file and tries again.
 */
export async function importerPaquet(valeur: unknown, acteur: Acteur): Promise<BilanImport> {
  let paquet: PaquetRecu;
  try {
    paquet = await lirePaquetRecu(valeur);
  } catch {
    return echec();
  }
  try {
    const suppressions = paquet.tombstones.length > 0 ? await appliquerTombstonesRecus(paquet.tombstones, acteur.identifiant) : null;
    const supprimes = suppressions?.supprimes ?? 0;
    let ajoutes = 0;
    let remplaces = 0;
    const conflits: Conflit[] = [...(suppressions?.conflits ?? [])];
    const horloge = decoupeur();
    for (const [table, entrantes] of paquet.tables) {
      // Ids are unique within a table, so each record is classified in exactly one slice; in id
      // order, each slice reads only the stored records of its own range of ids.
      const parId = [...entrantes].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
      const conflitsTable: Conflit[] = [];
      for (let debut = 0; debut < parId.length; debut += FICHES_PAR_TRANCHE) {
        await horloge.point();
        const tranche = parId.slice(debut, debut + FICHES_PAR_TRANCHE);
        const c = await integrerFichesRecues(
          table,
          tranche.map((f) => f.id),
          (locales, marques) => {
            const r = comparerTable(locales, tranche, table, marques);
            return { aEcrire: r.ajoutes.concat(r.remplaces), resultat: r };
          },
        );
        ajoutes += c.ajoutes.length;
        remplaces += c.remplaces.length;
        for (const conflit of c.conflits) conflitsTable.push(conflit);
      }
      // The dialog takes them in the packet's order.
      if (conflitsTable.length > 1) {
        const rang = new Map(entrantes.map((f, i) => [f.id, i]));
        conflitsTable.sort((a, b) => rang.get(a.id)! - rang.get(b.id)!);
      }
      for (const conflit of conflitsTable) conflits.push(conflit);
    }
    ajouterConflits(conflits);
    return {
      ok: true,
      message: messageImport(ajoutes, remplaces, supprimes, conflits.length),
      ajoutes,
      remplaces,
      supprimes,
      conflits: conflits.length,
    };
  } catch (erreur) {
    // Past the check the file is known good: a failure is the device's, never the file's.
    return { ...echec(messageImportPaquetInterrompu(raisonEchecEcriture(erreur))), echecEcriture: true };
  }
}

/** Reads a chosen file (bounded in size), parses it and imports it. */
export async function importerFichierPaquet(fichier: Blob, acteur: Acteur): Promise<BilanImport> {
  let valeur: unknown;
  try {
    if (fichier.size > TAILLE_MAX_PAQUET) throw new PaquetInvalide('fichier trop grand');
    valeur = JSON.parse(await fichier.text());
  } catch {
    return echec();
  }
  return importerPaquet(valeur, acteur);
}
