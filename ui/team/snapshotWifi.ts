// The copy of the owner's data that the Wi-Fi server hands to collaborators.
import { base, CLE_INVITATIONS, CLE_TOMBSTONES, lireStructure, tablesModules } from '../core/base';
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

/** The snapshot text: identity, accounts, invitations, every module table without training records, tombstones. */
export async function construireSnapshot(invitationsEnMemoire: readonly unknown[] = []): Promise<string> {
  const db = base();
  const noms = tablesModules();
  const [structure, comptes, invitations, tombstones, ...contenus] = await Promise.all([
    lireStructure(),
    db.comptes.toArray(),
    db.meta.get(CLE_INVITATIONS),
    db.meta.get(CLE_TOMBSTONES),
    ...noms.map((t) => db.tableModule(t).filter((f) => f.est_formation !== true).toArray()),
  ]);
  const tables = Object.fromEntries(noms.map((t, i) => [t, contenus[i]]));
  return JSON.stringify({
    app_nom: NOM_APPLICATION,
    app_version: VERSION_APPLICATION,
    identifiant_paquet: IDENTIFIANT_APPLICATION,
    structure,
    comptes,
    invitations: invitationsPourServeur(Array.isArray(invitations?.valeur) ? invitations.valeur : invitationsEnMemoire),
    tables,
    tombstones: lireListeTombstones(tombstones?.valeur),
  });
}
