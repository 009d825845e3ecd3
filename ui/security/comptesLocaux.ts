// Accounts stored on this device and the window's session key.
import { base } from '../core/base';
import { ecrireStructure } from '../core/base';
import { ecrireCle, effacerCle, lireCle } from '../core/stockage';
import { compteLu, compteProprietaire, MESSAGES_ACCES, structureInitiale, type Compte, type SaisieInitialisation } from './compte';
import { hacherSecret, nouveauSel, nouvelUuid } from './identifiants';
import type { Structure } from '../core/structure';

/** Raised when the owner account exists already (set up meanwhile from another tab). */
export class AppareilDejaInitialise extends Error {
  constructor() {
    super(MESSAGES_ACCES.dejaInitialise);
    this.name = 'AppareilDejaInitialise';
  }
}

export const CLE_SESSION = 'mavelo-session-uid';

export async function lireComptes(): Promise<Compte[]> {
  const stockes: unknown[] = await base().comptes.toArray();
  return stockes.map(compteLu).filter((c): c is Compte => c !== null);
}

export const lireSession = (): string | null => lireCle('session', CLE_SESSION);
export const ouvrirSession = (compteId: string): void => void ecrireCle('session', CLE_SESSION, compteId);
export const fermerSession = (): void => effacerCle('session', CLE_SESSION);

/**
 * Creates the owner account with the organisation identity and the first audit entry, all
 * in one transaction, then opens the session. The caller has checked the form. Fails with
 * `AppareilDejaInitialise` when an account already exists.
 */
export async function creerCompteProprietaire(saisie: SaisieInitialisation): Promise<{ compte: Compte; structure: Structure }> {
  const sel = nouveauSel();
  const pinHash = await hacherSecret(saisie.pin, sel);
  const compte = compteProprietaire(saisie, nouvelUuid(), sel, pinHash, new Date());
  const structure = structureInitiale(saisie);
  // The journal (and its hashing code) is needed only here at start: loaded on demand.
  const { ajouterEntreeJournal } = await import('../core/journal');
  const db = base();
  await db.transaction('rw', [db.comptes, db.parametres, db.journal], async () => {
    // Two set-up screens (two tabs) may both get here: only the first creates the owner.
    if ((await db.comptes.count()) > 0) throw new AppareilDejaInitialise();
    await db.comptes.put(compte as unknown as { id: string } & Record<string, unknown>);
    await ecrireStructure(structure);
    await ajouterEntreeJournal(compte.identifiant, 'INITIALISATION', 'appareil_maitre', structure.nomOrganisme);
  });
  ouvrirSession(compte.id);
  return { compte, structure };
}
