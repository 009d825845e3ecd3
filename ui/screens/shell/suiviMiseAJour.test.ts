import { describe, expect, it, vi } from 'vitest';
import type { Manifeste } from '../../core/miseAJourManifeste';
import { commandeInstallationManuelle } from '../../bridge/installationManuelle';
import { msgEtapeEnCours, texteProgres, texteTaille } from '../../bridge/messagesMiseAJour';
import type { ProgresInstallation, ResultatInstallationMaj, ResultatVerificationMaj } from '../../bridge/miseAJour';
import { creerSuiviMiseAJour, type OperationsMiseAJour } from './suiviMiseAJour';

const manifeste: Manifeste = { latest_version: '2.2.0', sha256_binaire: 'ab'.repeat(32) };

function attente<T>() {
  let resoudre: (v: T) => void = () => {};
  const promesse = new Promise<T>((r) => (resoudre = r));
  return { promesse, resoudre };
}

function operations(modif: Partial<OperationsMiseAJour> = {}): OperationsMiseAJour {
  return {
    verifier: vi.fn(async (): Promise<ResultatVerificationMaj> => ({
      ok: true,
      miseAJourDisponible: true,
      versionActuelle: '2.1.0',
      derniereVersion: '2.2.0',
      manifeste,
      message: 'disponible',
    })),
    installer: vi.fn(async (): Promise<ResultatInstallationMaj> => ({
      ok: true,
      permissionRequise: false,
      cheminLocal: '/maj.deb',
      message: 'ouvert',
    })),
    lancerPaquet: vi.fn(async () => ({ ok: true, permissionRequise: false, message: 'lancé' })),
    derniereVerification: () => null,
    installationManuellePossible: () => true,
    ...modif,
  };
}

describe('the application-wide update flow', () => {
  it('keeps one install running across leaving the screen, and refuses a second install or a check meanwhile', async () => {
    const fin = attente<ResultatInstallationMaj>();
    let signaler: (p: ProgresInstallation) => void = () => {};
    const installer = vi.fn((_m: Manifeste, _u: string, progres: (p: ProgresInstallation) => void) => {
      signaler = progres;
      return fin.promesse;
    });
    const ops = operations({ installer });
    const suivi = creerSuiviMiseAJour(ops);

    // The screen listens, starts the install, then is left (stops listening).
    const arreter = suivi.ecouter(() => {});
    const premiere = suivi.installer(manifeste, 'awa');
    arreter();
    signaler({
      pct: 40,
      recusMo: 0.08,
      attenduMo: 0.19,
      octetsRecus: 80_000,
      etape: msgEtapeEnCours({ pct: 40, attenduMo: 0.19, octetsRecus: 80_000 }),
    });

    // Coming back: the install is still running, with its progress.
    const vus: boolean[] = [];
    suivi.ecouter((e) => vus.push(e.installation));
    expect(suivi.etat()).toMatchObject({ installation: true, progres: { pct: 40 } });

    // A second install and a check pressed meanwhile do nothing.
    await suivi.installer(manifeste, 'awa');
    await suivi.verifier();
    expect(installer).toHaveBeenCalledOnce();
    expect(ops.verifier).not.toHaveBeenCalled();

    fin.resoudre({ ok: true, permissionRequise: false, cheminLocal: '/maj.deb', message: 'ouvert' });
    await premiere;
    expect(suivi.etat()).toMatchObject({ installation: false, progres: null, info: 'ouvert', erreur: '' });
    expect(vus.at(-1)).toBe(false);

    // Once it has ended, a new install may start.
    await suivi.installer(manifeste, 'awa');
    expect(installer).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a desktop hand-over refused by the system', true, { chemin: '/home/awa/maj.deb', commande: "sudo apt install '/home/awa/maj.deb'" }],
    ['a host that cannot install by command', false, null],
  ])('after %s, shows the failure and whether a manual install is offered', async (_cas, possible, manuelle) => {
    const suivi = creerSuiviMiseAJour(
      operations({
        installer: async () => ({
          ok: false,
          permissionRequise: false,
          cheminLocal: '/home/awa/maj.deb',
          message: "Ouverture de l'installeur impossible : x",
        }),
        installationManuellePossible: () => possible,
      }),
    );
    await suivi.installer(manifeste, 'awa');
    expect(suivi.etat()).toMatchObject({
      erreur: "Ouverture de l'installeur impossible : x",
      installationManuelle: manuelle,
      installation: false,
    });
  });

  it('a failed transfer offers no manual install', async () => {
    const suivi = creerSuiviMiseAJour(
      operations({
        installer: async () => ({ ok: false, permissionRequise: false, cheminLocal: '', message: 'Échec de la mise à jour : coupé' }),
      }),
    );
    await suivi.installer(manifeste, 'awa');
    expect(suivi.etat().installationManuelle).toBeNull();
  });
});

describe('update texts', () => {
  it.each([
    [
      '/home/awa/.local/share/com.mavelo.civora/updates/maj v2.deb',
      "sudo apt install '/home/awa/.local/share/com.mavelo.civora/updates/maj v2.deb'",
    ],
    ["/tmp/l'été;$(rm -rf ~).deb", "sudo apt install '/tmp/l'\\''été;$(rm -rf ~).deb'"],
    ['maj.deb', "sudo apt install './maj.deb'"],
  ])('the manual install command for %s quotes the path', (chemin, commande) => {
    expect(commandeInstallationManuelle(chemin)).toBe(commande);
  });

  it.each([
    [
      'known size',
      { etape: 'Téléchargement en cours (5 %)…', pct: 5, recusMo: 0.01, attenduMo: 0.19, octetsRecus: 10_000 },
      'Téléchargement en cours (5 %)… 5 % (0,01 Mo / 0,19 Mo)',
    ],
    [
      'unknown size',
      {
        etape: msgEtapeEnCours({ pct: 0, attenduMo: null, octetsRecus: 1_234_567 }),
        pct: 0,
        recusMo: 1.18,
        attenduMo: null,
        octetsRecus: 1_234_567,
      },
      'Téléchargement en cours (1 234 567 octets reçus)… (1,18 Mo)',
    ],
    [
      'nothing received yet',
      { etape: 'Téléchargement sécurisé de la mise à jour…', pct: 5, recusMo: 0, attenduMo: null, octetsRecus: 0 },
      'Téléchargement sécurisé de la mise à jour… 5 %',
    ],
  ])('the progress line with a %s uses decimal commas', (_cas, p, texte) => {
    expect(texteProgres(p)).toBe(texte);
  });

  it('shows the size with a decimal comma, or nothing when unknown', () => {
    expect(texteTaille(200_000)).toBe(' · Taille : 0,2 Mo');
    expect(texteTaille(undefined)).toBe('');
    expect(texteTaille(0)).toBe('');
  });
});
