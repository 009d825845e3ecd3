// Settling one pending conflict with the version a person chose. A conflict from the Wi-Fi is
// settled by the collaborator code when it has plugged its resolver in (it sends the choice to
// the owner's device); every other conflict is settled here on the local database.
import type { Conflit } from '../core/conflitsEnAttente';
import { enregistrerVersionArbitree, versionFiche } from '../core/ecrituresRecues';
import type { Acteur } from '../core/fiche';
import { messageConflitResolu } from './textesSync';

export type ChoixConflit = 'local' | 'distant';

export interface ResultatResolution {
  ok: boolean;
  message: string;
}

export type ResolveurWifi = (conflit: Conflit, choix: ChoixConflit) => Promise<ResultatResolution>;

let resolveurWifi: ResolveurWifi | null = null;

/**
 * The Wi-Fi collaborator code plugs its resolver in while its session is open (null: out). The
 * dialog takes the conflict off the list when the resolver answers `ok`; otherwise it stays.
 */
export function definirResolveurWifi(fn: ResolveurWifi | null): void {
  resolveurWifi = fn;
}

export const ACTIONS_RESOLUTION: Readonly<Record<ChoixConflit, string>> = {
  local: 'CONFLIT_RESOLU_LOCAL',
  distant: 'CONFLIT_RESOLU_DISTANT',
};

/**
 * The chosen record is written at the greater of the two versions plus 1, so that it wins the
 * next exchange in both directions, with a new op_uuid, `modifie_le` now and its audit entry.
 */
export async function resoudreConflitLocalement(conflit: Conflit, choix: ChoixConflit, acteur: Acteur): Promise<ResultatResolution> {
  const version = Math.max(versionFiche(conflit.local), versionFiche(conflit.distant)) + 1;
  const choisie = choix === 'local' ? conflit.local : conflit.distant;
  await enregistrerVersionArbitree(conflit.table, { ...choisie, id: conflit.id }, version, ACTIONS_RESOLUTION[choix], acteur);
  return { ok: true, message: messageConflitResolu(conflit.id, choix) };
}

/** Settles a conflict through the Wi-Fi resolver when it applies, otherwise locally. Rejects on a storage failure or refusal. */
export function resoudreConflit(conflit: Conflit, choix: ChoixConflit, acteur: Acteur): Promise<ResultatResolution> {
  if (conflit.source === 'wifi' && resolveurWifi) return resolveurWifi(conflit, choix);
  return resoudreConflitLocalement(conflit, choix, acteur);
}
