// How the join screen opens: on the tab a returning collaborator needs, and with the message
// that ended the previous session told as news or as an error.
import { TEXTES_COLLABORATEUR } from '../../team/textesCollaborateur';

export type Onglet = 'invitation' | 'direct';

/** Kept in this browser from the first sign-in on: a sign-out or a new day does not forget it. */
export const CLE_CONNEXION_PASSEE = 'mavelo-rejoindre-connexion-passee';

interface ConnexionPassee {
  /** The invitation code used at that sign-in, or empty for a direct one. */
  code: string;
}

export function lireConnexionPassee(stockage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): ConnexionPassee | null {
  try {
    const brut = stockage?.getItem(CLE_CONNEXION_PASSEE);
    if (!brut) return null;
    const o: unknown = JSON.parse(brut);
    if (!o || typeof o !== 'object') return null;
    const code = (o as { code?: unknown }).code;
    return { code: typeof code === 'string' ? code : '' };
  } catch {
    return null;
  }
}

/**
 * A direct sign-in (no code) keeps the code used here before: the address the collaborator
 * opens may still carry it, and it must not read as a new invitation.
 */
export function retenirConnexion(code: string, stockage: Pick<Storage, 'getItem' | 'setItem'> | undefined = globalThis.localStorage): void {
  try {
    const garde = code !== '' ? code : (lireConnexionPassee(stockage)?.code ?? '');
    stockage?.setItem(CLE_CONNEXION_PASSEE, JSON.stringify({ code: garde }));
  } catch {
    // not remembered: the next visit opens on the invitation tab, as for a first one
  }
}

/**
 * The invitation tab for a first visit or a code not used here yet; the direct sign-in once this
 * browser has signed in, even when the address still carries the code of that first time.
 */
export function ongletInitial(invite: string, passee: ConnexionPassee | null): Onglet {
  if (!passee) return 'invitation';
  return invite !== '' && invite !== passee.code ? 'invitation' : 'direct';
}

/** The endings the collaborator asked for or expected: told as news, not as errors. */
const FINS_ORDINAIRES: readonly string[] = [
  TEXTES_COLLABORATEUR.deconnecte,
  TEXTES_COLLABORATEUR.inactivite,
  TEXTES_COLLABORATEUR.arrierePlan,
];

export const finOrdinaire = (message: string): boolean => FINS_ORDINAIRES.includes(message);
