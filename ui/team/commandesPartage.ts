// The owner's controls of Wi-Fi sharing: start or stop the server, cut off one device.
// Each answers the text for the team screen's information line.
import { estHoteNatif, texteErreur } from '../bridge/hote';
import {
  arreterServeurWifi,
  demarrerServeurWifi,
  etatPartageParDefaut,
  PORT_WIFI_PAR_DEFAUT,
  revoquerSessionWifi,
} from '../bridge/serveurWifi';
import { ajouterEntreeJournal } from '../core/journal';
import { relierInvitations } from './comptesEquipe';
import { definirEtatPartage, etatPartage } from './relaisPartage';
import { construireSnapshot } from './snapshotWifi';
import type { SessionWifi } from './sessionsWifi';

export const MESSAGES_PARTAGE = {
  sansHote:
    "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
  arrete: 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.',
  actif: (url: string) =>
    `Partage Wi-Fi local actif sur ${url}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
  echec: (erreur: string) => `Impossible de basculer le serveur Wi-Fi local : ${erreur}`,
  revoque: (cible: string) => `Appareil « ${cible} » déconnecté et révoqué immédiatement.`,
} as const;

/** What the owner's press asks for: what the button showed when it was pressed. */
export type SouhaitPartage = 'activer' | 'arreter';

// Presses are run one after the other, for the whole application (not per screen): a start
// asked for while a stop is still finishing runs once the stop is done, instead of being lost.
let presses: Promise<unknown> = Promise.resolve();

/**
 * Starts or stops sharing as the owner asked, once any earlier press is done. A press whose
 * wish is already met (the same button pressed twice) does nothing and answers null;
 * otherwise the answer is the text for the information line.
 */
export function demanderPartage(utilisateur: string, souhait: SouhaitPartage): Promise<string | null> {
  const suite = presses.then(() => {
    const dejaFait = estHoteNatif() && etatPartage().actif === (souhait === 'activer');
    return dejaFait ? null : basculerPartage(utilisateur);
  });
  presses = suite.catch(() => undefined);
  return suite;
}

/** Starts the server when it is off, stops it when it is on. */
export async function basculerPartage(utilisateur: string): Promise<string> {
  if (!estHoteNatif()) return MESSAGES_PARTAGE.sansHote;
  try {
    if (etatPartage().actif) {
      await arreterServeurWifi();
      definirEtatPartage(etatPartageParDefaut());
      await ajouterEntreeJournal(utilisateur, 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
      return MESSAGES_PARTAGE.arrete;
    }
    const etat = await demarrerServeurWifi(PORT_WIFI_PAR_DEFAUT, await construireSnapshot());
    definirEtatPartage(etat);
    await ajouterEntreeJournal(utilisateur, 'DEMARRAGE_WIFI_LOCAL', etat.url_base, 'actif');
    // A list that cannot be written now keeps its links until the next start; the invitation
    // on display already shows the server's address.
    await relierInvitations(etat.url_base).catch(() => undefined);
    return MESSAGES_PARTAGE.actif(etat.url_base);
  } catch (e) {
    return MESSAGES_PARTAGE.echec(texteErreur(e));
  }
}

/** Cuts off one connected device; the account stays active. */
export async function revoquerAppareil(utilisateur: string, session: SessionWifi): Promise<string> {
  const cible = `${session.identifiant} (${session.device_label})`;
  await revoquerSessionWifi(session.token);
  await ajouterEntreeJournal(utilisateur, 'REVOCATION_APPAREIL_WIFI', cible, session.token.slice(0, 10));
  const etat = etatPartage();
  definirEtatPartage({ ...etat, sessions: etat.sessions.filter((s) => (s as { token?: unknown }).token !== session.token) });
  return MESSAGES_PARTAGE.revoque(cible);
}
