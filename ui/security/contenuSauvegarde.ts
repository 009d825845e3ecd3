// What a backup holds (the identity and every record of every module table) and how a
// decrypted backup replaces them: all tables, the identity and the audit entry in one
// transaction, so that a restore failing half-way leaves the database as it was.
import { base, CLE_STRUCTURE, tablesModules } from '../core/base';
import { CATALOGUE, moduleParTable } from '../core/catalogue';
import { premierDefautFiche } from '../core/conformiteFiche';
import type { Fiche } from '../core/fiche';
import { IDENTIFIANT_APPLICATION } from '../core/identity';
import { ajouterEntreeJournal } from '../core/journal';
import { structureAvecDefauts, type Structure } from '../core/structure';

export const ACTION_RESTAURATION = 'RESTAURATION_SAUVEGARDE';
export const ACTION_ANNULATION_RESTAURATION = 'ANNULATION_RESTAURATION';
export const CIBLE_RESTAURATION = 'base_locale';
/** The data as they were before the last restore, kept in `meta` (overwritten by the next one). */
export const CLE_COPIE_AVANT_RESTAURATION = 'copie_avant_restauration';

/** What the copy taken before a restore holds: the tables the restore replaced, and the identity. */
export interface CopieAvantRestauration {
  cree_le_utc: string;
  tables: Record<string, Fiche[]>;
  structure: unknown;
}

export interface ContenuSauvegarde {
  application: string;
  exporte_le: string;
  structure: Structure;
  [table: string]: unknown;
}

export interface BilanRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  structure?: Structure;
}

/** Every record of every module table, read in one transaction, with the identity given. */
export async function construireContenuSauvegarde(structure: Structure, maintenant: Date = new Date()): Promise<ContenuSauvegarde> {
  const db = base();
  const tables = tablesModules();
  const lignes = await db.transaction('r', tables, () => Promise.all(tables.map((t) => db.tableModule(t).toArray())));
  const contenu: ContenuSauvegarde = { application: IDENTIFIANT_APPLICATION, exporte_le: maintenant.toISOString(), structure };
  tables.forEach((t, i) => {
    contenu[t] = lignes[i];
  });
  return contenu;
}

/** A refusal whose text the restore dialog shows as it is (the file decrypted, but cannot be restored). */
export class RefusSauvegarde extends Error {}

export const MSG_SAUVEGARDE_SANS_MODULE = "Sauvegarde invalide : elle ne contient aucune table de module. Rien n'a été restauré.";

export const messageFicheInvalide = (nomModule: string, rang: number, id: unknown, champ: string): string =>
  `Sauvegarde invalide : la fiche ${typeof id === 'string' && id !== '' ? `« ${id.length > 60 ? `${id.slice(0, 60)}…` : id} »` : `n° ${rang + 1}`} du module « ${nomModule} » ` +
  `a une valeur inattendue pour « ${champ} ». Rien n'a été restauré.`;

/** The current records of each module table (training and samples included): what a restore would replace. */
export async function compterFichesActuelles(): Promise<{ nomCourt: string; nombre: number }[]> {
  const db = base();
  const tables = CATALOGUE.map((m) => m.table);
  const nombres = await db.transaction('r', tables, () => Promise.all(tables.map((t) => db.tableModule(t).count())));
  return CATALOGUE.map((m, i) => ({ nomCourt: m.nomCourt, nombre: nombres[i] }));
}

/**
 * The records of each module table the backup holds, each checked against the catalogue before
 * anything is written; the first record that does not fit refuses the whole file. A record
 * repeated under the same id counts once (the later one is kept, as the write keeps it).
 */
function tablesAEcrire(contenu: Record<string, unknown>): { table: string; fiches: Fiche[] }[] {
  const aEcrire: { table: string; fiches: Fiche[] }[] = [];
  for (const table of tablesModules()) {
    const fiches = contenu[table];
    if (!Array.isArray(fiches)) continue;
    const module = moduleParTable(table)!;
    fiches.forEach((f: unknown, rang) => {
      const defaut = premierDefautFiche(module, f);
      if (defaut) throw new RefusSauvegarde(messageFicheInvalide(module.nomCourt, rang, (f as { id?: unknown } | null)?.id, defaut));
    });
    const parId = new Map<string, Fiche>();
    for (const f of fiches as Fiche[]) {
      parId.delete(f.id);
      parId.set(f.id, f);
    }
    aEcrire.push({ table, fiches: [...parId.values()] });
  }
  if (aEcrire.length === 0) throw new RefusSauvegarde(MSG_SAUVEGARDE_SANS_MODULE);
  return aEcrire;
}

/** What a decrypted backup holds: each module table it carries, with its records as a restore would write them. */
export interface ContenuFichier {
  modules: { nomCourt: string; nombre: number }[];
  identite: boolean;
}

/**
 * Counts a decrypted backup the way a restore reads it (same checks, a repeated id once), so
 * that the counts shown before the confirmation are those that will be written. Throws a
 * `RefusSauvegarde` where the restore would refuse the file.
 */
export function compterFichesSauvegarde(clair: unknown): ContenuFichier {
  const contenu = contenuObjet(clair);
  const modules = tablesAEcrire(contenu).map(({ table, fiches }) => ({ nomCourt: moduleParTable(table)!.nomCourt, nombre: fiches.length }));
  const s = contenu.structure;
  return { modules, identite: typeof s === 'object' && s !== null && !Array.isArray(s) };
}

function contenuObjet(clair: unknown): Record<string, unknown> {
  if (typeof clair !== 'object' || clair === null || Array.isArray(clair)) throw new Error('contenu invalide');
  return clair as Record<string, unknown>;
}

/**
 * Replaces, in catalogue order, each module table whose key holds an array (records written as
 * stored), then the identity when the backup has one, then appends the audit entry. A backup
 * holding no module table, or a record that does not fit the catalogue, is refused with a
 * `RefusSauvegarde` before anything is written; any other failure rolls everything back and
 * is thrown.
 */
export async function restaurerSauvegarde(clair: unknown, identifiant: string): Promise<BilanRestauration> {
  const contenu = contenuObjet(clair);
  const aEcrire = tablesAEcrire(contenu);
  const db = base();
  const tables = tablesModules();
  const brute = contenu.structure;
  const structure = typeof brute === 'object' && brute !== null && !Array.isArray(brute) ? structureAvecDefauts(brute) : undefined;
  return db.transaction('rw', [...tables, db.parametres, db.journal, db.meta], async () => {
    // The data replaced are kept first, in the same transaction: a restore is undone from them.
    const copie: CopieAvantRestauration = {
      cree_le_utc: new Date().toISOString(),
      tables: {},
      structure: (await db.parametres.get(CLE_STRUCTURE))?.valeur ?? null,
    };
    for (const { table } of aEcrire) copie.tables[table] = await db.tableModule(table).toArray();
    await db.meta.put({ cle: CLE_COPIE_AVANT_RESTAURATION, valeur: copie });
    let tablesRestaurees = 0;
    let lignesRestaurees = 0;
    for (const { table, fiches } of aEcrire) {
      const store = db.tableModule(table);
      await store.clear();
      await store.bulkPut(fiches);
      tablesRestaurees += 1;
      lignesRestaurees += fiches.length;
    }
    if (structure) await db.parametres.put({ cle: CLE_STRUCTURE, valeur: brute });
    await ajouterEntreeJournal(
      identifiant,
      ACTION_RESTAURATION,
      CIBLE_RESTAURATION,
      `tables=${tablesRestaurees};lignes=${lignesRestaurees}`,
    );
    return { tablesRestaurees, lignesRestaurees, structure };
  });
}

/** The copy taken before the last restore, if one is kept. */
export async function lireCopieAvantRestauration(): Promise<CopieAvantRestauration | null> {
  const entree = await base().meta.get(CLE_COPIE_AVANT_RESTAURATION);
  const v = entree?.valeur as CopieAvantRestauration | undefined;
  return v && typeof v === 'object' && v.tables && typeof v.tables === 'object' ? v : null;
}

/**
 * Puts back the data the last restore replaced, in one transaction with its audit entry, and
 * forgets the copy. Null when no copy is kept. Records made since the restore in those
 * modules are replaced too: the person is told so before.
 */
export async function annulerRestauration(identifiant: string): Promise<BilanRestauration | null> {
  const db = base();
  const tables = tablesModules();
  return db.transaction('rw', [...tables, db.parametres, db.journal, db.meta], async () => {
    const copie = await lireCopieAvantRestauration();
    if (!copie) return null;
    let tablesRestaurees = 0;
    let lignesRestaurees = 0;
    for (const table of tables) {
      const fiches = copie.tables[table];
      if (!Array.isArray(fiches)) continue;
      const store = db.tableModule(table);
      await store.clear();
      await store.bulkPut(fiches);
      tablesRestaurees += 1;
      lignesRestaurees += fiches.length;
    }
    const brute = copie.structure;
    const structure = typeof brute === 'object' && brute !== null && !Array.isArray(brute) ? structureAvecDefauts(brute) : undefined;
    if (structure) await db.parametres.put({ cle: CLE_STRUCTURE, valeur: brute });
    await db.meta.delete(CLE_COPIE_AVANT_RESTAURATION);
    await ajouterEntreeJournal(
      identifiant,
      ACTION_ANNULATION_RESTAURATION,
      CIBLE_RESTAURATION,
      `tables=${tablesRestaurees};lignes=${lignesRestaurees}`,
    );
    return { tablesRestaurees, lignesRestaurees, structure };
  });
}
