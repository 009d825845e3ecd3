// Reading a synchronisation packet chosen by the user: it comes from outside, so every part
// of it is checked against fixed bounds before anything is written. Only the module tables
// are read; a packet that names another store of the database, or whose records are not
// plain records, is refused as a whole.
import { SCHEMA, tablesModules } from '../core/base';
import type { Fiche, Tombstone } from '../core/fiche';
import { estFicheReelle } from '../core/fichesReelles';
import { MAX_TOMBSTONES } from '../core/tombstones';
import { CHAMP_LIGNEE, LIGNEE_MAX } from '../core/lignee';
import { decoupeur } from '../core/tranches';
import { estVersionValide } from '../core/versionFiche';

/** Largest packet file read, in bytes. */
export const TAILLE_MAX_PAQUET = 256 * 1024 * 1024;
/** Longest record id, table name, property name or tombstone text. */
export const LONGUEUR_MAX_CLE = 200;
/** Longest text value inside a record. */
export const LONGUEUR_MAX_TEXTE = 100_000;
/** Records are flat; values kept from other versions may nest, down to this depth. */
export const PROFONDEUR_MAX_VALEUR = 8;
/** Most properties of one object, or items of one list, inside a record. */
export const ELEMENTS_MAX = 500;
/** Most deletion markers in a packet: an installation never keeps more than this many. */
export const TOMBSTONES_MAX = MAX_TOMBSTONES;
/** Most op_uuids in a record's history or a marker's seen versions (this version keeps fewer). */
export const OPS_MAX = 4 * LIGNEE_MAX;
/** Records checked between two looks at the clock. */
const FICHES_PAR_POINT = 256;

export class PaquetInvalide extends Error {
  constructor(raison: string) {
    super(raison);
    this.name = 'PaquetInvalide';
  }
}

export interface PaquetRecu {
  tombstones: Tombstone[];
  /** The module tables the packet holds as lists, in catalogue order, training records left out. */
  tables: [string, Fiche[]][];
}

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function texteBorne(v: unknown, max: number, quoi: string): string {
  if (typeof v !== 'string' || v.length > max) throw new PaquetInvalide(quoi);
  return v;
}

/** Walks a value without recursion and refuses it past the depth, size or text bounds. */
function verifierValeur(racine: unknown): void {
  const pile: [unknown, number][] = [[racine, 0]];
  while (pile.length > 0) {
    const [v, profondeur] = pile.pop()!;
    if (typeof v === 'string') {
      if (v.length > LONGUEUR_MAX_TEXTE) throw new PaquetInvalide('texte trop long');
      continue;
    }
    if (typeof v !== 'object' || v === null) continue;
    if (profondeur >= PROFONDEUR_MAX_VALEUR) throw new PaquetInvalide('imbrication trop profonde');
    const enfants = Array.isArray(v) ? v : Object.values(v);
    if (!Array.isArray(v)) for (const cle of Object.keys(v)) texteBorne(cle, LONGUEUR_MAX_CLE, 'nom de champ');
    if (enfants.length > ELEMENTS_MAX) throw new PaquetInvalide('trop de champs');
    for (const e of enfants) pile.push([e, profondeur + 1]);
  }
}

const ENVELOPPE_TEXTE = ['op_uuid', 'cree_le', 'modifie_le'] as const;
const ENVELOPPE_BOOLEEN = ['est_formation', 'est_exemple'] as const;

/** A record's history or a marker's seen versions: a short list of op_uuids. */
function listeOps(v: unknown, quoi: string): string[] {
  if (!Array.isArray(v) || v.length > OPS_MAX) throw new PaquetInvalide(quoi);
  return v.map((op) => texteBorne(op, LONGUEUR_MAX_CLE, quoi));
}

function verifierFiche(v: unknown): Fiche {
  if (!estObjet(v)) throw new PaquetInvalide("fiche qui n'est pas un objet");
  if (texteBorne(v.id, LONGUEUR_MAX_CLE, 'id') === '') throw new PaquetInvalide('id vide');
  for (const cle of ENVELOPPE_TEXTE) if (v[cle] !== undefined) texteBorne(v[cle], LONGUEUR_MAX_CLE, cle);
  for (const cle of ENVELOPPE_BOOLEEN) if (v[cle] !== undefined && typeof v[cle] !== 'boolean') throw new PaquetInvalide(cle);
  // A version is a counter that grows by one: a value that cannot (1e300, 2.5, -1) is refused.
  if (v.version_enregistrement !== undefined && !estVersionValide(v.version_enregistrement)) {
    throw new PaquetInvalide('version_enregistrement');
  }
  if (v[CHAMP_LIGNEE] !== undefined) listeOps(v[CHAMP_LIGNEE], CHAMP_LIGNEE);
  verifierValeur(v);
  return v as Fiche;
}

function lireTombstones(valeur: unknown): Tombstone[] {
  if (!Array.isArray(valeur)) return [];
  if (valeur.length > TOMBSTONES_MAX) throw new PaquetInvalide('trop de suppressions');
  const liste: Tombstone[] = [];
  for (const t of valeur) {
    // Entries without a table and an id name nothing: skipped, as in the stored list.
    if (!estObjet(t) || typeof t.table !== 'string' || typeof t.id !== 'string') continue;
    liste.push({
      table: texteBorne(t.table, LONGUEUR_MAX_CLE, 'table'),
      id: texteBorne(t.id, LONGUEUR_MAX_CLE, 'id'),
      deleted_at: t.deleted_at === undefined ? '' : texteBorne(t.deleted_at, LONGUEUR_MAX_CLE, 'deleted_at'),
      deleted_by: t.deleted_by === undefined ? '' : texteBorne(t.deleted_by, LONGUEUR_MAX_CLE, 'deleted_by'),
      ...(t.ops_vues === undefined ? {} : { ops_vues: listeOps(t.ops_vues, 'ops_vues') }),
    });
  }
  return liste;
}

/** The other stores of the database: a packet naming one of them is not a packet. */
const STORES_RESERVES = Object.keys(SCHEMA).filter((s) => !tablesModules().includes(s));

/**
 * Checks a parsed packet and returns its tombstones and module tables. Missing parts read as
 * empty, a table entry that is not a list is left aside, and so is a table this version does
 * not know; anything else out of shape rejects with `PaquetInvalide`. A large packet is checked
 * in slices, the page answering between them.
 */
export async function lirePaquetRecu(valeur: unknown): Promise<PaquetRecu> {
  if (!estObjet(valeur)) throw new PaquetInvalide("paquet qui n'est pas un objet");
  const tables: [string, Fiche[]][] = [];
  const brutes = estObjet(valeur.tables) ? valeur.tables : {};
  for (const nom of STORES_RESERVES) if (Object.hasOwn(brutes, nom)) throw new PaquetInvalide(`table ${nom}`);
  const tombstones = lireTombstones(valeur.tombstones);
  const horloge = decoupeur();
  for (const table of tablesModules()) {
    const liste = Object.hasOwn(brutes, table) ? brutes[table] : undefined;
    if (!Array.isArray(liste)) continue;
    const vus = new Set<string>();
    const fiches: Fiche[] = [];
    for (let i = 0; i < liste.length; i++) {
      if (i % FICHES_PAR_POINT === 0) await horloge.point();
      const fiche = verifierFiche(liste[i]);
      if (vus.has(fiche.id)) throw new PaquetInvalide('id en double');
      vus.add(fiche.id);
      if (estFicheReelle(fiche)) fiches.push(fiche);
    }
    tables.push([table, fiches]);
  }
  return { tombstones, tables };
}
