// Settling one pending conflict with the version a person chose. A conflict from the Wi-Fi is
// settled by the collaborator code when it has plugged its resolver in (it sends the choice to
// the owner's device); every other conflict is settled here on the local database.
import { nomFicheConflit } from './comparaisonConflit';
import { coteStocke, remplacerConflit, retirerConflit, type Conflit } from '../core/conflitsEnAttente';
import { oublierConflitEnregistrement, remplacerConflitEnregistrement } from '../core/conflitsEnregistrementGardes';
import { enregistrerVersionArbitree } from '../core/ecrituresRecues';
import type { Acteur, Fiche } from '../core/fiche';
import { marqueFiche, versionFiche } from '../core/versionFiche';
import { differentVisiblement } from './comparaisonConflit';
import { oublierConflitTire } from './mutationsTirees';
import { MESSAGE_CONFLIT_A_REVOIR, messageConflitResolu } from './textesSync';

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
 * The conflict as it reads once the stored record is `stocke`: the side that stands for the
 * stored record takes its current state (a record deleted since reads as an empty one).
 */
export function conflitActualise(conflit: Conflit, stocke: Fiche | null): Conflit {
  const actuel: Fiche = stocke ?? ({ id: conflit.id } as Fiche);
  const cote = coteStocke(conflit);
  return {
    ...conflit,
    local: cote === 'local' ? actuel : conflit.local,
    distant: cote === 'distant' ? actuel : conflit.distant,
    suppression: cote === 'local' ? undefined : conflit.suppression,
    vu: marqueFiche(stocke),
  };
}

/**
 * The conflict asks nothing any more: both sides are records that read the same, or the other
 * side's deletion meets a record already gone.
 */
function sansChoix(conflit: Conflit): boolean {
  if (conflit.suppressionDistante) return conflit.vu === null;
  return !conflit.suppression && conflit.vu !== null && !differentVisiblement(conflit.local, conflit.distant);
}

/** What the choice writes: a record, or null for a deletion (or for leaving a record that is gone as it is). */
function versionChoisie(conflit: Conflit, choix: ChoixConflit): Fiche | null {
  if (choix === 'local' && conflit.suppression) return null;
  if (choix === 'distant' && conflit.suppressionDistante) return null;
  if (conflit.vu === null && choix === coteStocke(conflit)) return null;
  return { ...(choix === 'local' ? conflit.local : conflit.distant), id: conflit.id };
}

/** The settled conflict leaves the store that kept it for later. */
async function oublierGarde(conflit: Conflit): Promise<void> {
  if (conflit.source === 'wifi') await oublierConflitTire(conflit);
  if (conflit.source === 'enregistrement') await oublierConflitEnregistrement(conflit);
}

/**
 * The chosen record is written at the greater of the two versions plus 1, so that it wins the
 * next exchange in both directions, with a new op_uuid, `modifie_le` now and its audit entry.
 * The record is read again first: when it changed since the conflict was recorded, nothing is
 * written, the conflict is refreshed with its current state and the person is asked again.
 */
export async function resoudreConflitLocalement(conflit: Conflit, choix: ChoixConflit, acteur: Acteur): Promise<ResultatResolution> {
  const version = Math.max(versionFiche(conflit.local), versionFiche(conflit.distant)) + 1;
  const issue = await enregistrerVersionArbitree(
    conflit.table,
    conflit.id,
    versionChoisie(conflit, choix),
    version,
    ACTIONS_RESOLUTION[choix],
    acteur,
    conflit.vu,
    [conflit.local, conflit.distant],
  );
  if (!issue.ok) {
    const actualise = conflitActualise(conflit, issue.stocke);
    if (sansChoix(actualise)) {
      // The record now reads as the other side: there is nothing left to choose.
      retirerConflit(conflit);
      await oublierGarde(conflit);
      return { ok: true, message: messageConflitResolu(nomFicheConflit(conflit), choix) };
    }
    remplacerConflit(conflit, actualise);
    if (conflit.source === 'enregistrement') await remplacerConflitEnregistrement(conflit, actualise);
    return { ok: false, message: MESSAGE_CONFLIT_A_REVOIR };
  }
  await oublierGarde(conflit);
  return { ok: true, message: messageConflitResolu(nomFicheConflit(conflit), choix) };
}

/** Settles a conflict through the Wi-Fi resolver when it applies, otherwise locally. Rejects on a storage failure or refusal. */
export function resoudreConflit(conflit: Conflit, choix: ChoixConflit, acteur: Acteur): Promise<ResultatResolution> {
  if (conflit.source === 'wifi' && resolveurWifi) return resolveurWifi(conflit, choix);
  return resoudreConflitLocalement(conflit, choix, acteur);
}
