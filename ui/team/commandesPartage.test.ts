import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installerBureau } from '../bridge/fauxHotes';
import { etatPartageParDefaut } from '../bridge/serveurWifi';
import { baseNeuve } from '../core/baseNeuve';
import { demanderPartage, MESSAGES_PARTAGE } from './commandesPartage';
import { definirEtatPartage, etatPartage } from './relaisPartage';

const URL = 'http://192.168.1.20:47820';
const actif = { ...etatPartageParDefaut(), actif: true, url_base: URL };

beforeEach(async () => {
  await baseNeuve();
  definirEtatPartage(etatPartageParDefaut());
});
afterEach(() => vi.unstubAllGlobals());

describe('owner start/stop presses', () => {
  it('a start pressed while the stop is still finishing runs after it, not instead of it', async () => {
    definirEtatPartage(actif);
    let arreter: () => void = () => undefined;
    const appels = installerBureau({
      arreter_serveur_wifi: () => new Promise<null>((fin) => (arreter = () => fin(null))),
      demarrer_serveur_wifi: () => JSON.stringify(actif),
    });
    const arret = demanderPartage('awa', 'arreter');
    const demarrage = demanderPartage('awa', 'activer');
    await vi.waitFor(() => expect(appels.length).toBe(1));
    arreter();
    expect(await arret).toBe(MESSAGES_PARTAGE.arrete);
    expect(await demarrage).toBe(MESSAGES_PARTAGE.actif(URL));
    expect(appels.map((a) => a.commande)).toEqual(['arreter_serveur_wifi', 'demarrer_serveur_wifi']);
    expect(etatPartage().actif).toBe(true);
  });

  it.each<['activer' | 'arreter', string]>([
    ['activer', 'demarrer_serveur_wifi'],
    ['arreter', 'arreter_serveur_wifi'],
  ])('the same button pressed twice (%s) acts once', async (souhait, commande) => {
    if (souhait === 'arreter') definirEtatPartage(actif);
    const appels = installerBureau({
      arreter_serveur_wifi: () => null,
      demarrer_serveur_wifi: () => JSON.stringify(actif),
    });
    const reponses = await Promise.all([demanderPartage('awa', souhait), demanderPartage('awa', souhait)]);
    expect(appels.map((a) => a.commande)).toEqual([commande]);
    expect(reponses[1]).toBeNull();
  });
});
