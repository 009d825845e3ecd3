// The copy of the owner's data that the Wi-Fi server hands to collaborators.
import { base, CLE_INVITATIONS, CLE_TOMBSTONES, lireStructure, tablesModules } from '../core/base';
import { estFicheReelle } from '../core/fichesReelles';
import { IDENTIFIANT_APPLICATION, NOM_APPLICATION, VERSION_APPLICATION } from '../core/identity';
import { lireListeTombstones } from '../core/tombstones';

/** Each invitation with `expire_le_ms` filled from `expire_le` when it is missing. */
export function invitationsPourServeur(liste: unknown): unknown[] {
  if (!Array.isArray(liste)) return [];
  return liste.map((inv: unknown) => {
    if (inv === null || typeof inv !== 'object') return inv;
    const i = inv as Record<string, unknown>;
    if (typeof i.expire_le_ms === 'number' || typeof i.expire_le !== 'string') return i;
    const ms = Date.parse(i.expire_le);
    return Number.isFinite(ms) ? { ...i, expire_le_ms: ms } : i;
  });
}

/**
 * The module tables named by audit targets ("table:id" or "table"); null when an entry names
 * something else, whose effect on the records is not known here (everything is read again).
 */
export function tablesTouchees(entrees: readonly { cible: string }[], noms: readonly string[]): Set<string> | null {
  const touchees = new Set<string>();
  for (const e of entrees) {
    const table = e.cible.split(':')[0];
    if (!noms.includes(table)) return null;
    touchees.add(table);
  }
  return touchees;
}

/**
 * Builds the snapshot text, keeping each module table's text between builds: a table is read
 * and serialised again only when an audit entry since the last build names it. Every record
 * change is journalled with its table, so the text stays that of the database.
 */
export class CopiePartagee {
  private readonly textes = new Map<string, string>();
  private depuis: string | null = null;

  /** The next build reads every table. */
  oublier(): void {
    this.textes.clear();
    this.depuis = null;
  }

  private async aRelire(noms: readonly string[], dernier: string | null): Promise<readonly string[]> {
    if (this.depuis === null || dernier === null || dernier < this.depuis || noms.some((n) => !this.textes.has(n))) return noms;
    // Entries stamped at the last build's instant are read again: one may have been written after it.
    const entrees = await base().journal.where('horodatage').aboveOrEqual(this.depuis).toArray();
    const touchees = tablesTouchees(entrees, noms);
    return touchees === null ? noms : noms.filter((n) => touchees.has(n));
  }

  async construire(invitationsEnMemoire: readonly unknown[] = []): Promise<string> {
    const db = base();
    const noms = tablesModules();
    const dernier = (await db.journal.orderBy('horodatage').last())?.horodatage ?? null;
    const relire = await this.aRelire(noms, dernier);
    const [structure, comptes, invitations, tombstones, contenus] = await Promise.all([
      lireStructure(),
      db.comptes.toArray(),
      db.meta.get(CLE_INVITATIONS),
      db.meta.get(CLE_TOMBSTONES),
      Promise.all(relire.map((t) => db.tableModule(t).filter(estFicheReelle).toArray())),
    ]);
    relire.forEach((t, i) => this.textes.set(t, JSON.stringify(contenus[i])));
    this.depuis = dernier;
    const entete = JSON.stringify({
      app_nom: NOM_APPLICATION,
      app_version: VERSION_APPLICATION,
      identifiant_paquet: IDENTIFIANT_APPLICATION,
      structure,
      comptes,
      invitations: invitationsPourServeur(Array.isArray(invitations?.valeur) ? invitations.valeur : invitationsEnMemoire),
      tombstones: lireListeTombstones(tombstones?.valeur),
    });
    const tables = noms.map((t) => `${JSON.stringify(t)}:${this.textes.get(t) ?? '[]'}`).join(',');
    return `${entete.slice(0, -1)},"tables":{${tables}}}`;
  }
}

/** The snapshot text: identity, accounts, invitations, every module table without training records, tombstones. */
export function construireSnapshot(invitationsEnMemoire: readonly unknown[] = []): Promise<string> {
  return new CopiePartagee().construire(invitationsEnMemoire);
}
