import { afterEach, describe, expect, it, vi } from 'vitest';
import { installerBureau, installerPage } from './fauxHotes';
import { enregistrerFichier, partagerFichier } from './fichiers';
import { rendrePagesPdf } from './pagesPdf';
import {
  arreterServeurWifi,
  demarrerServeurWifi,
  etatPartageParDefaut,
  etatServeurWifi,
  publierSnapshotWifi,
  revoquerSessionWifi,
  tirerMutationsWifi,
  confirmerMutationsWifi,
} from './serveurWifi';
import { ouvrirWhatsApp } from './whatsapp';

afterEach(() => {
  vi.unstubAllGlobals();
});

const fichier = { nomFichier: 'Liste.csv', typeMime: 'text/csv;charset=utf-8', contenuBase64: 'YQ==' };
const CHEMIN = '/home/awa/Documents/MAVELO Civora Pro/Liste.csv';

describe('desktop host', () => {
  it('saves through enregistrer_fichier_local and reports the full path', async () => {
    const appels = installerBureau({ enregistrer_fichier_local: () => CHEMIN });
    expect(await enregistrerFichier({ ...fichier, ouvrirApres: true })).toEqual({
      ok: true,
      chemin: CHEMIN,
      message: `Fichier enregistré dans : ${CHEMIN}`,
    });
    expect(appels).toEqual([
      {
        commande: 'enregistrer_fichier_local',
        args: { dossierApp: 'MAVELO Civora Pro', nomFichier: 'Liste.csv', contenuBase64: 'YQ==', ouvrirApres: true },
      },
    ]);
  });

  it('reports a failed save without falling back to a browser download', async () => {
    const page = installerPage();
    installerBureau({
      enregistrer_fichier_local: () => {
        throw 'Création dossier impossible : Permission denied';
      },
    });
    const resultat = await enregistrerFichier(fichier);
    expect(resultat).toEqual({
      ok: false,
      message: "Échec d'enregistrement : Création dossier impossible : Permission denied",
    });
    expect(await partagerFichier(fichier)).toEqual(resultat);
    expect(page.elements).toEqual([]);
  });

  it('shares by saving without opening', async () => {
    const appels = installerBureau({ enregistrer_fichier_local: () => CHEMIN });
    expect(await partagerFichier({ ...fichier, titre: 'Liste' })).toEqual({
      ok: true,
      chemin: CHEMIN,
      message: `Fichier prêt à partager : ${CHEMIN}`,
    });
    expect(appels[0].args).toMatchObject({ ouvrirApres: false });
  });

  it('opens WhatsApp through ouvrir_url_externe, then a browser tab if the host refuses', async () => {
    const page = installerPage();
    const appels = installerBureau({ ouvrir_url_externe: () => null });
    const resultat = await ouvrirWhatsApp('Bonjour', '+242 06 000');
    expect(resultat).toEqual({
      ok: true,
      url: expect.stringMatching(/24206000\?text=Bonjour$/),
      message: "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.",
    });
    expect(appels).toEqual([{ commande: 'ouvrir_url_externe', args: { url: resultat.url } }]);
    expect(page.fenetre.ouvertures).toEqual([]);

    installerBureau({
      ouvrir_url_externe: () => {
        throw 'Ouverture externe impossible : No such file or directory';
      },
    });
    const secours = await ouvrirWhatsApp('Bonjour');
    expect(secours.ok).toBe(true);
    expect(page.fenetre.ouvertures).toEqual([[secours.url, '_blank', 'noopener,noreferrer']]);
  });

  it('has no native page rendering', async () => {
    installerBureau({});
    expect(await rendrePagesPdf('JVBE')).toEqual({
      ok: false,
      pages: [],
      message: 'Rendu PDF natif indisponible hors Android.',
    });
  });

  it('parses the LAN commands’ JSON texts', async () => {
    const etat = { actif: true, ip: '10.0.0.5', port: 47821, url_base: 'http://10.0.0.5:47821', sessions: [{ token: 't' }], revision: 2 };
    const appels = installerBureau({
      demarrer_serveur_wifi: () => JSON.stringify(etat),
      etat_serveur_wifi: () => JSON.stringify(etat),
      maj_snapshot_wifi: () => '{"ok":true,"revision":3}',
      tirer_mutations_wifi: () => '{"mutations":[],"sessions":[],"revision":3,"comptes_maj":[]}',
      confirmer_mutations_wifi: () => '{"ok":true,"restantes":0}',
      arreter_serveur_wifi: () => null,
      revoquer_session_wifi: () => null,
    });
    expect(await demarrerServeurWifi(0, '{"revision":1}')).toEqual(etat);
    expect(await etatServeurWifi()).toEqual(etat);
    expect(await publierSnapshotWifi('{}')).toEqual({ ok: true, revision: 3 });
    expect(await tirerMutationsWifi()).toEqual({ mutations: [], sessions: [], revision: 3, comptes_maj: [] });
    expect(await confirmerMutationsWifi(12)).toEqual({ ok: true, restantes: 0 });
    expect(await arreterServeurWifi()).toEqual({ ok: true });
    expect(await revoquerSessionWifi('t')).toEqual({ ok: true });
    expect(appels.map((a) => a.commande)).toEqual([
      'demarrer_serveur_wifi',
      'etat_serveur_wifi',
      'maj_snapshot_wifi',
      'tirer_mutations_wifi',
      'confirmer_mutations_wifi',
      'arreter_serveur_wifi',
      'revoquer_session_wifi',
    ]);
    expect(appels[0].args).toEqual({ port: 0, snapshotJson: '{"revision":1}' });
    expect(appels[4].args).toEqual({ lot: 12 });
  });

  it('propagates LAN failures, but a failed status read gives the default status', async () => {
    const echec = (texte: string) => () => {
      throw texte;
    };
    installerBureau({
      demarrer_serveur_wifi: echec("Impossible d'ouvrir le port Wi-Fi local : Address in use"),
      arreter_serveur_wifi: echec('stop'),
      maj_snapshot_wifi: echec('Snapshot JSON invalide : fin inattendue'),
      tirer_mutations_wifi: echec('pull'),
      revoquer_session_wifi: echec('revoke'),
      etat_serveur_wifi: echec('status'),
    });
    await expect(demarrerServeurWifi(0, '{}')).rejects.toBe("Impossible d'ouvrir le port Wi-Fi local : Address in use");
    await expect(publierSnapshotWifi('x')).rejects.toBe('Snapshot JSON invalide : fin inattendue');
    await expect(arreterServeurWifi()).rejects.toBe('stop');
    await expect(tirerMutationsWifi()).rejects.toBe('pull');
    await expect(revoquerSessionWifi('t')).rejects.toBe('revoke');
    expect(await etatServeurWifi()).toEqual(etatPartageParDefaut());
  });
});
