// Collaborators' changes taken from the Wi-Fi server. The server keeps what it hands over
// until the owner confirms it (see cyclePartage), so a change may be handed over again after a
// crash: changes are first written to `meta` (one already waiting there, by `op_uuid`, is not
// taken twice), then applied in order; each change leaves that list in the same transaction
// that applies it. A change that fails for a storage reason stops the run and waits, with
// every later one, for the next cycle; a change that can never apply (unknown kind or table,
// no record or id) leaves the list with an audit entry.
import { base, type BaseMavelo } from '../core/base';
import { CATALOGUE } from '../core/catalogue';
import { appliquerFicheTiree, supprimerFicheTiree } from '../core/enregistrements';
import { ajouterEntreeJournal } from '../core/journal';

export const CLE_MUTATIONS_RETENUES = 'mutations_wifi_en_attente';
export const UTILISATEUR_WIFI_PAR_DEFAUT = 'collab_wifi';
export const ACTION_MUTATION_ECARTEE = 'MUTATION_WIFI_ECARTEE';

export interface MutationTiree {
  op_uuid?: unknown;
  type?: unknown;
  table?: unknown;
  record?: unknown;
  id?: unknown;
  utilisateur?: unknown;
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

async function appliquerUne(m: MutationTiree): Promise<void> {
  const table = texte(m.table);
  if (m.type === 'upsert') await appliquerFicheTiree(table, m.record as Record<string, unknown>, utilisateurDe(m));
  else await supprimerFicheTiree(table, texte(m.id), utilisateurDe(m));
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
  let appliquees = 0;
  let ecartees = 0;
  let i = 0;
  for (; i < file.length; i++) {
    const m = file[i];
    const reste = file.slice(i + 1);
    const motif = motifEcart(m);
    try {
      const table = motif === null ? texte(m.table) : null;
      const stores = table ? [db.tableModule(table), db.journal, db.meta] : [db.journal, db.meta];
      await db.transaction('rw', stores, async () => {
        if (motif === null) await appliquerUne(m);
        else await ajouterEntreeJournal(estObjet(m) ? utilisateurDe(m) : UTILISATEUR_WIFI_PAR_DEFAUT, ACTION_MUTATION_ECARTEE, cibleDe(m), motif);
        await ecrireRetenues(db, reste);
      });
    } catch {
      break;
    }
    if (motif === null) appliquees++;
    else ecartees++;
  }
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
