// The local IndexedDB database: its name, its stores derived from the catalogue, and the
// keyed entries of `parametres` and `meta`.
import Dexie, { type DBCore, type Middleware, type Table } from 'dexie';
import { oublierApercu } from './apercuListe';
import { CATALOGUE, type DescripteurModule } from './catalogue';
import type { Fiche, Tombstone } from './fiche';
import { IDENTIFIANT_APPLICATION } from './identity';
import { structureAvecDefauts, type Structure } from './structure';
import { fusionnerListesTombstones, lireListeTombstones } from './tombstones';

/** `mavelo_` and the package identifier with every character other than an ASCII letter or digit made `_`. */
export const NOM_BASE = `mavelo_${IDENTIFIANT_APPLICATION.replace(/[^A-Za-z0-9]/g, '_')}`;
export const VERSION_SCHEMA = 1;

export const CLE_STRUCTURE = 'structure';
export const CLE_TOMBSTONES = 'tombstones_sync';
export const CLE_INVITATIONS = 'invitations_equipe';
export const CLE_SAUVEGARDE_PREVENTIVE = 'sauvegarde_preventive_avant_maj';

/** A {cle, valeur} entry of `parametres` or `meta`. */
export interface EntreeCle {
  cle: string;
  valeur: unknown;
}

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

/** Accounts and training results are owned by their own screens; the store only needs their key. */
export type EnregistrementLibre = { id: string } & Record<string, unknown>;

/** Index list of a module store: the envelope's indexed fields, then the first four list columns. */
export function declarationTableModule(module: Pick<DescripteurModule, 'colonnes'>): string {
  const cles: string[] = [];
  for (const cle of ['id', 'cree_le', 'est_exemple', 'est_formation', ...module.colonnes.slice(0, 4)]) {
    if (cle && !cles.includes(cle)) cles.push(cle);
  }
  return cles.join(', ');
}

export const SCHEMA: Readonly<Record<string, string>> = {
  comptes: 'id, identifiant, role, actif',
  parametres: 'cle',
  journal: 'id, horodatage, action, cible',
  meta: 'cle',
  formation: 'id, apprenant_id, module_id, etat',
  ...Object.fromEntries(CATALOGUE.map((m) => [m.table, declarationTableModule(m)])),
};

const TABLES_MODULES = new Set(CATALOGUE.map((m) => m.table));

/** Every write to a register forgets its remembered first screen, before it is made. */
const OUBLI_APERCUS: Middleware<DBCore> = {
  stack: 'dbcore',
  name: 'oubliApercus',
  create: (bas) => ({
    ...bas,
    table(nom) {
      const table = bas.table(nom);
      if (!TABLES_MODULES.has(nom)) return table;
      return {
        ...table,
        mutate(requete) {
          oublierApercu(nom);
          return table.mutate(requete);
        },
      };
    },
  }),
};

export class BaseMavelo extends Dexie {
  comptes!: Table<EnregistrementLibre, string>;
  parametres!: Table<EntreeCle, string>;
  journal!: Table<EntreeJournal, string>;
  meta!: Table<EntreeCle, string>;
  formation!: Table<EnregistrementLibre, string>;

  constructor(nom: string = NOM_BASE) {
    super(nom);
    this.version(VERSION_SCHEMA).stores(SCHEMA);
    this.use(OUBLI_APERCUS);
  }

  /** The store of a module, by its table name. */
  tableModule(table: string): Table<Fiche, string> {
    return this.table(table) as Table<Fiche, string>;
  }
}

let instance: BaseMavelo | undefined;

/**
 * The application's database, opened on first use. An instance whose opening failed (the
 * browser may close the connection on a full disk, and reopening then fails too) keeps failing
 * every later call: it is dropped, so that the next use opens the database afresh once room is made.
 */
export function base(): BaseMavelo {
  if (instance?.hasFailed()) fermerBase();
  instance ??= new BaseMavelo();
  return instance;
}

/** Closes the database; the next use opens it again. */
export function fermerBase(): void {
  instance?.close();
  instance = undefined;
}

/** The module store names, in catalogue order. */
export function tablesModules(): string[] {
  return CATALOGUE.map((m) => m.table);
}

/** Throws when the name is not a module store, so a typo cannot reach another store. */
export function verifierTableModule(table: string): void {
  if (!CATALOGUE.some((m) => m.table === table)) throw new Error(`Table inconnue : ${table}`);
}

export async function lireMeta(cle: string): Promise<unknown> {
  return (await base().meta.get(cle))?.valeur;
}

export async function ecrireMeta(cle: string, valeur: unknown): Promise<void> {
  await base().meta.put({ cle, valeur });
}

export async function lireParametre(cle: string): Promise<unknown> {
  return (await base().parametres.get(cle))?.valeur;
}

export async function ecrireParametre(cle: string, valeur: unknown): Promise<void> {
  await base().parametres.put({ cle, valeur });
}

/** The organisation's identity, stored value laid over the defaults. */
export async function lireStructure(): Promise<Structure> {
  return structureAvecDefauts(await lireParametre(CLE_STRUCTURE));
}

/** Stores the whole identity under `structure` (the audit entry is the settings screen's). */
export async function ecrireStructure(structure: Structure): Promise<void> {
  await ecrireParametre(CLE_STRUCTURE, structure);
}

/** The deletion markers; an empty list when the entry is missing or malformed. */
export async function lireTombstones(): Promise<Tombstone[]> {
  return lireListeTombstones(await lireMeta(CLE_TOMBSTONES));
}

/** Merges incoming markers into the stored list (existing first, keyed by table and id, last 2000 kept). */
export async function fusionnerTombstones(entrants: readonly Tombstone[]): Promise<Tombstone[]> {
  const db = base();
  return db.transaction('rw', db.meta, async () => {
    const liste = fusionnerListesTombstones(lireListeTombstones((await db.meta.get(CLE_TOMBSTONES))?.valeur), entrants);
    await db.meta.put({ cle: CLE_TOMBSTONES, valeur: liste });
    return liste;
  });
}

/** The team invitations, newest first; an empty list when the entry is missing or malformed. */
export async function lireInvitations(): Promise<unknown[]> {
  const v = await lireMeta(CLE_INVITATIONS);
  return Array.isArray(v) ? v : [];
}

export async function lireToutesFiches(table: string): Promise<Fiche[]> {
  verifierTableModule(table);
  return base().tableModule(table).toArray();
}

export async function lireFiche(table: string, id: string): Promise<Fiche | undefined> {
  verifierTableModule(table);
  return base().tableModule(table).get(id);
}

export async function ecrireFiche(table: string, fiche: Fiche): Promise<void> {
  verifierTableModule(table);
  await base().tableModule(table).put(fiche);
}

export async function ecrireFiches(table: string, fiches: readonly Fiche[]): Promise<void> {
  verifierTableModule(table);
  await base()
    .tableModule(table)
    .bulkPut([...fiches]);
}

export async function supprimerFichesParId(table: string, ids: readonly string[]): Promise<void> {
  verifierTableModule(table);
  await base()
    .tableModule(table)
    .bulkDelete([...ids]);
}

export async function viderTable(table: string): Promise<void> {
  verifierTableModule(table);
  await base().tableModule(table).clear();
}
