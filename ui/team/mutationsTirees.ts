// Collaborators' changes taken from the Wi-Fi server. The server keeps what it hands over
// until the owner confirms it (see cyclePartage), so a change may be handed over again after a
// crash: changes are first written to `meta` (one already waiting there, by `op_uuid`, is not
// taken twice), then applied in order; each change leaves that list in the same transaction
// that applies it. A change that fails for a storage reason stops the run and waits, with
// every later one, for the next cycle; a change that can never apply (unknown kind or table,
// no record or id) leaves the list with an audit entry.
//
// Every change is applied at most once, however many were applied since: the server numbers
// its changes in a series, hands them over in that order and every pull starts from the first
// one not confirmed, so a change numbered at or below the highest applied of its series was
// applied (or set aside) here already. The op_uuids applied lately are kept in `meta` as well,
// for changes from a server that does not number them. A save made
// or deletion made on the server's copy of a record that this device changed since (its own
// save not yet published) is not laid over that newer save: it becomes a Wi-Fi conflict, kept
// in `meta` until a person settles it, and raised again after a restart. Each change kept as a
// conflict is kept on its own, even when another change of the same record is kept already.
import { base, type BaseMavelo } from '../core/base';
import { CATALOGUE } from '../core/catalogue';
import { ajouterConflits, conflitsEnAttente, memeConflit, type Conflit } from '../core/conflitsEnAttente';
import { appliquerFicheTiree, supprimerFicheTiree } from '../core/enregistrements';
import type { Fiche } from '../core/fiche';
import { ajouterEntreeJournal } from '../core/journal';
import { marqueFiche, memeMarque, type MarqueFiche } from '../core/versionFiche';
import { differentVisiblement } from './comparaisonConflit';

export const CLE_MUTATIONS_RETENUES = 'mutations_wifi_en_attente';
export const CLE_MUTATIONS_APPLIQUEES = 'mutations_wifi_appliquees';
export const CLE_CONFLITS_TIRES = 'conflits_wifi_tires';
export const ACTION_CONFLIT_TIRE = 'CONFLIT_WIFI';
/** How many applied op_uuids are remembered: far more than a server ever hands over again. */
export const OPS_APPLIQUEES_GARDEES = 5000;
/** The highest change applied of each of the server's latest series. */
export const CLE_SERIES_APPLIQUEES = 'mutations_wifi_series';
/** Series remembered: a new one starts only when the server's pending changes were lost. */
export const SERIES_GARDEES = 8;
export const UTILISATEUR_WIFI_PAR_DEFAUT = 'collab_wifi';
export const ACTION_MUTATION_ECARTEE = 'MUTATION_WIFI_ECARTEE';

export interface MutationTiree {
  op_uuid?: unknown;
  type?: unknown;
  table?: unknown;
  record?: unknown;
  id?: unknown;
  utilisateur?: unknown;
  /** The server's version of the record this save was laid over (0: none). */
  version_precedente?: unknown;
  /** The op_uuid of that version. */
  op_precedente?: unknown;
  /** The server's numbering of its changes, and this change's number in it. */
  serie?: unknown;
  seq?: unknown;
}

interface SerieAppliquee {
  serie: string;
  seq: number;
}

export interface BilanApplication {
  appliquees: number;
  ecartees: number;
  /** Still waiting in `meta` (or in memory when `meta` could not be written). */
  retenues: number;
}

const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** Why a pulled change can never be applied, or null when it can. */
export function motifEcart(m: unknown): string | null {
  if (!estObjet(m)) return 'mutation illisible';
  const table = texte(m.table);
  if (!CATALOGUE.some((d) => d.table === table)) return `table inconnue : ${table || '(vide)'}`;
  if (m.type === 'upsert') return estObjet(m.record) && texte(m.record.id) !== '' ? null : 'enregistrement manquant';
  if (m.type === 'delete') return texte(m.id) !== '' ? null : 'identifiant manquant';
  return `type inconnu : ${texte(m.type) || '(vide)'}`;
}

const utilisateurDe = (m: MutationTiree): string => texte(m.utilisateur) || UTILISATEUR_WIFI_PAR_DEFAUT;

function cibleDe(m: unknown): string {
  if (!estObjet(m)) return 'serveur_lan';
  const id = estObjet(m.record) ? texte(m.record.id) : texte(m.id);
  return `${texte(m.table) || '?'}:${id || '?'}`;
}

/** The mark of the server's copy a change was laid over (null: none), or undefined when the server does not say. */
function marqueAttendue(m: MutationTiree): MarqueFiche | null | undefined {
  const precedente = m.version_precedente;
  if (typeof precedente !== 'number' || !Number.isSafeInteger(precedente) || precedente < 0) return undefined;
  return precedente === 0 ? null : { version: precedente, op_uuid: texte(m.op_precedente) };
}

/**
 * The conflict a pulled change raises here, or null when it applies: the record stored here is
 * not the one the server laid the change over (this device saved it since and has not published
 * that save yet). A save raises it when the two differ in what a person sees; a deletion
 * whenever the record it would remove is not the one the collaborator saw. A change from a
 * server that does not say what it was laid over applies as before.
 */
function conflitTire(m: MutationTiree, stocke: Fiche | undefined): Conflit | null {
  const attendue = marqueAttendue(m);
  // Nothing stored: a new record, or one deleted here since, which a save brings back.
  if (attendue === undefined || !stocke) return null;
  const vue = marqueFiche(stocke);
  if (memeMarque(vue, attendue)) return null;
  const table = texte(m.table);
  if (m.type === 'delete') {
    const distant = { id: stocke.id, version_enregistrement: attendue?.version ?? 0, op_uuid: opDe(m) } as Fiche;
    return { table, id: stocke.id, local: stocke, distant, source: 'wifi', vu: vue, suppressionDistante: true };
  }
  const fiche = m.record as Fiche;
  if (stocke.op_uuid === fiche.op_uuid || !differentVisiblement(stocke, fiche)) return null;
  return { table, id: fiche.id, local: stocke, distant: fiche, source: 'wifi', vu: vue };
}

function lireConflits(valeur: unknown): Conflit[] {
  return Array.isArray(valeur) ? (valeur as Conflit[]) : [];
}

/** Applies one change, or keeps it as a conflict; the conflict raised, if any. */
async function appliquerUne(db: BaseMavelo, m: MutationTiree): Promise<Conflit | null> {
  const table = texte(m.table);
  const id = m.type === 'upsert' ? (m.record as Fiche).id : texte(m.id);
  const conflit = conflitTire(m, await db.tableModule(table).get(id));
  if (conflit) {
    const gardes = lireConflits((await db.meta.get(CLE_CONFLITS_TIRES))?.valeur).filter((c) => !memeConflit(c, conflit));
    await db.meta.put({ cle: CLE_CONFLITS_TIRES, valeur: [...gardes, conflit] });
    const detail = m.type === 'upsert' ? `version=${String(conflit.distant.version_enregistrement)}` : 'suppression';
    await ajouterEntreeJournal(utilisateurDe(m), ACTION_CONFLIT_TIRE, `${table}:${id}`, detail);
    return conflit;
  }
  if (m.type === 'upsert') await appliquerFicheTiree(table, m.record as Fiche, utilisateurDe(m));
  else await supprimerFicheTiree(table, id, utilisateurDe(m));
  return null;
}

async function lireAppliquees(db: BaseMavelo): Promise<string[]> {
  const v = (await db.meta.get(CLE_MUTATIONS_APPLIQUEES))?.valeur;
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
}

async function noterAppliquee(db: BaseMavelo, op: string): Promise<void> {
  if (op === '') return;
  const liste = [...(await lireAppliquees(db)), op];
  await db.meta.put({ cle: CLE_MUTATIONS_APPLIQUEES, valeur: liste.slice(-OPS_APPLIQUEES_GARDEES) });
}

function numeroDe(m: MutationTiree): SerieAppliquee | null {
  if (!estObjet(m) || typeof m.serie !== 'string' || m.serie === '') return null;
  return typeof m.seq === 'number' && Number.isSafeInteger(m.seq) && m.seq >= 1 ? { serie: m.serie, seq: m.seq } : null;
}

async function lireSeries(db: BaseMavelo): Promise<SerieAppliquee[]> {
  const v = (await db.meta.get(CLE_SERIES_APPLIQUEES))?.valeur;
  return Array.isArray(v) ? (v as unknown[]).filter((x): x is SerieAppliquee => numeroDe(x as MutationTiree) !== null) : [];
}

/** Numbered at or below the highest change applied of its series. */
function dejaNumerotee(series: readonly SerieAppliquee[], m: MutationTiree): boolean {
  const n = numeroDe(m);
  return n !== null && series.some((s) => s.serie === n.serie && n.seq <= s.seq);
}

async function noterNumero(db: BaseMavelo, series: readonly SerieAppliquee[], m: MutationTiree): Promise<void> {
  const n = numeroDe(m);
  if (n === null) return;
  const autres = series.filter((s) => s.serie !== n.serie);
  const avant = series.find((s) => s.serie === n.serie)?.seq ?? 0;
  const liste = [...autres, { serie: n.serie, seq: Math.max(avant, n.seq) }].slice(-SERIES_GARDEES);
  await db.meta.put({ cle: CLE_SERIES_APPLIQUEES, valeur: liste });
}

/** The list without the given change (by op_uuid, or the first identical entry when it has none). */
function sansMutation(liste: readonly MutationTiree[], m: MutationTiree): MutationTiree[] {
  const op = opDe(m);
  if (op !== '') return liste.filter((x) => opDe(x) !== op);
  const texteM = JSON.stringify(m);
  const i = liste.findIndex((x) => JSON.stringify(x) === texteM);
  return i < 0 ? [...liste] : [...liste.slice(0, i), ...liste.slice(i + 1)];
}

/** The Wi-Fi conflicts waiting in `meta` for a person's choice, oldest first. */
export async function lireConflitsTires(): Promise<Conflit[]> {
  return lireConflits((await base().meta.get(CLE_CONFLITS_TIRES))?.valeur);
}

/** The conflict was settled: it leaves `meta` (other changes of the same record stay). */
export async function oublierConflitTire(conflit: Conflit): Promise<void> {
  const db = base();
  await db.transaction('rw', [db.meta], async () => {
    const liste = lireConflits((await db.meta.get(CLE_CONFLITS_TIRES))?.valeur);
    const reste = liste.filter((c) => !memeConflit(c, conflit));
    if (reste.length === liste.length) return;
    if (reste.length === 0) await db.meta.delete(CLE_CONFLITS_TIRES);
    else await db.meta.put({ cle: CLE_CONFLITS_TIRES, valeur: reste });
  });
}

/** Raises again the stored conflicts that the pending list does not hold (after a restart). */
async function releverConflitsTires(): Promise<void> {
  const attente = conflitsEnAttente();
  const manquants = (await lireConflitsTires()).filter((c) => !attente.some((a) => memeConflit(a, c)));
  ajouterConflits(manquants);
}

function lireListe(valeur: unknown): MutationTiree[] {
  return Array.isArray(valeur) ? (valeur as MutationTiree[]) : [];
}

// Changes pulled while `meta` could not be written: kept here until it can.
let nonStockees: MutationTiree[] = [];

async function ecrireRetenues(db: BaseMavelo, liste: readonly MutationTiree[]): Promise<void> {
  if (liste.length === 0) await db.meta.delete(CLE_MUTATIONS_RETENUES);
  else await db.meta.put({ cle: CLE_MUTATIONS_RETENUES, valeur: liste });
}

/** The changes waiting from earlier cycles, oldest first. */
export async function lireMutationsRetenues(): Promise<MutationTiree[]> {
  return [...lireListe((await base().meta.get(CLE_MUTATIONS_RETENUES))?.valeur), ...nonStockees];
}

const opDe = (m: MutationTiree): string => (estObjet(m) ? texte(m.op_uuid) : '');

/** The pulled changes not already waiting here (same `op_uuid`), in order. */
function nouvellesSeulement(attente: readonly MutationTiree[], nouvelles: readonly MutationTiree[]): MutationTiree[] {
  const connues = new Set(attente.map(opDe).filter((op) => op !== ''));
  return nouvelles.filter((m) => {
    const op = opDe(m);
    return op === '' || !connues.has(op);
  });
}

/**
 * Writes the newly pulled changes after those already waiting. True when all of them are in
 * `meta`, so that the server may forget them; false when they are only held in memory (the
 * server then hands them over again, and they are not taken twice).
 */
export async function retenirMutationsTirees(nouvelles: readonly unknown[]): Promise<boolean> {
  const db = base();
  let file: MutationTiree[];
  try {
    file = lireListe((await db.meta.get(CLE_MUTATIONS_RETENUES))?.valeur);
  } catch {
    nonStockees = [...nonStockees, ...nouvellesSeulement(nonStockees, nouvelles as MutationTiree[])];
    return false;
  }
  const ajout = nouvellesSeulement([...file, ...nonStockees], nouvelles as MutationTiree[]);
  if (nonStockees.length === 0 && ajout.length === 0) return true;
  try {
    await ecrireRetenues(db, [...file, ...nonStockees, ...ajout]);
    nonStockees = [];
    return true;
  } catch {
    nonStockees = [...nonStockees, ...ajout];
    return false;
  }
}

/** Applies the changes waiting in `meta`, in order. Never rejects: a storage failure leaves the rest waiting. */
export async function appliquerMutationsRetenues(): Promise<BilanApplication> {
  const db = base();
  let file: MutationTiree[];
  try {
    file = lireListe((await db.meta.get(CLE_MUTATIONS_RETENUES))?.valeur);
  } catch {
    return { appliquees: 0, ecartees: 0, retenues: nonStockees.length };
  }
  try {
    await releverConflitsTires();
  } catch {
    // raised at the next cycle
  }
  let appliquees = 0;
  let ecartees = 0;
  let i = 0;
  const conflits: Conflit[] = [];
  for (; i < file.length; i++) {
    const m = file[i];
    const motif = motifEcart(m);
    let conflit: Conflit | null = null;
    // The record's save and deletion open the database themselves: the check, the write and
    // the list's update must all go through that same one, or a database reopened meanwhile
    // would take the write without the rest.
    const db = base();
    try {
      const table = motif === null ? texte(m.table) : null;
      const stores = table ? [db.tableModule(table), db.journal, db.meta] : [db.journal, db.meta];
      await db.transaction('rw', stores, async () => {
        const op = opDe(m);
        const series = await lireSeries(db);
        const deja = dejaNumerotee(series, m) || (op !== '' && (await lireAppliquees(db)).includes(op));
        if (deja) {
          // handed over again after a crash: already written here
        } else if (motif === null) {
          conflit = await appliquerUne(db, m);
          await noterAppliquee(db, op);
          await noterNumero(db, series, m);
        } else
          await ajouterEntreeJournal(
            estObjet(m) ? utilisateurDe(m) : UTILISATEUR_WIFI_PAR_DEFAUT,
            ACTION_MUTATION_ECARTEE,
            cibleDe(m),
            motif,
          );
        // Read again here: a pull may have added changes since this run read the list.
        await ecrireRetenues(db, sansMutation(lireListe((await db.meta.get(CLE_MUTATIONS_RETENUES))?.valeur), m));
      });
    } catch {
      break;
    }
    if (conflit) conflits.push(conflit);
    if (motif === null) appliquees++;
    else ecartees++;
  }
  ajouterConflits(conflits);
  return { appliquees, ecartees, retenues: file.length - i + nonStockees.length };
}

/** Keeps the newly pulled changes, then applies everything waiting, in order. Never rejects. */
export async function appliquerMutationsTirees(nouvelles: readonly unknown[]): Promise<BilanApplication> {
  const stockees = await retenirMutationsTirees(nouvelles);
  if (!stockees) return { appliquees: 0, ecartees: 0, retenues: (await lireMutationsRetenuesSansEchec()).length };
  return appliquerMutationsRetenues();
}

async function lireMutationsRetenuesSansEchec(): Promise<MutationTiree[]> {
  try {
    return await lireMutationsRetenues();
  } catch {
    return [...nonStockees];
  }
}
