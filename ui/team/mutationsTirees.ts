// Collaborators' changes taken from the Wi-Fi server. The server hands each change over once,
// so they are first written to `meta`, then applied in order; each change leaves that list in
// the same transaction that applies it. A change that fails for a storage reason stops the
// run and waits, with every later one, for the next cycle; a change that can never apply
// (unknown kind or table, no record or id) leaves the list with an audit entry.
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

/**
 * Applies the changes kept from earlier cycles, then the newly pulled ones, in order.
 * Never rejects: a storage failure leaves the rest waiting.
 */
export async function appliquerMutationsTirees(nouvelles: readonly unknown[]): Promise<BilanApplication> {
  const db = base();
  let file: MutationTiree[];
  try {
    file = lireListe((await db.meta.get(CLE_MUTATIONS_RETENUES))?.valeur);
  } catch {
    nonStockees = [...nonStockees, ...(nouvelles as MutationTiree[])];
    return { appliquees: 0, ecartees: 0, retenues: nonStockees.length };
  }
  file = [...file, ...nonStockees, ...(nouvelles as MutationTiree[])];
  if (nonStockees.length > 0 || nouvelles.length > 0) {
    try {
      await ecrireRetenues(db, file);
      nonStockees = [];
    } catch {
      nonStockees = [...nonStockees, ...(nouvelles as MutationTiree[])];
      return { appliquees: 0, ecartees: 0, retenues: file.length };
    }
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
  return { appliquees, ecartees, retenues: file.length - i };
}
