import { ed25519 } from '@noble/curves/ed25519.js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MSG_AUTRE_APPLICATION, messageSigne, type Manifeste } from '../core/miseAJourManifeste';
import { installerAndroid, installerBureau } from './fauxHotes';
import type { MaveloNative } from './hote';
import { telechargerEtInstallerParHote, type ProgresHote } from './miseAJourHote';
import { adressesVerification, installerMiseAJour, verifierMiseAJour } from './miseAJour';
import { MSG_ENDOMMAGE, MSG_HORS_LIGNE, MSG_PERMISSION_ANDROID } from './messagesMiseAJour';

vi.mock('../core/copiePreventive', () => ({ ecrireCopiePreventive: vi.fn(async () => 3) }));
vi.mock('../core/journal', () => ({ ajouterEntreeJournal: vi.fn(async () => ({})) }));

const b64u = (o: Uint8Array) =>
  btoa(String.fromCharCode(...o))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
const cle = ed25519.keygen();
const CLES = [b64u(cle.publicKey)];

function manifeste(champs: Partial<Manifeste> = {}): Manifeste {
  const m: Manifeste = {
    ok: true,
    latest_version: '2.2.0',
    statut_certification: 'CERTIFIEE_100_POURCENT',
    sha256_binaire: 'ab'.repeat(32),
    slug: 'civora',
    version_code: 220,
    platform: 'linux',
    download_url: 'https://www.mavelo-civora.example/maj.deb',
    ...champs,
  };
  return { ...m, signature_ed25519_v2: b64u(ed25519.sign(messageSigne(m), cle.secretKey)) };
}

describe('update check', () => {
  let stock: Map<string, string>;
  beforeEach(() => {
    stock = new Map();
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => stock.get(k) ?? null,
      setItem: (k: string, v: string) => void stock.set(k, v),
      removeItem: (k: string) => void stock.delete(k),
    });
  });
  afterEach(() => vi.unstubAllGlobals());

  it('asks both endpoints in order with the check parameters', () => {
    expect(adressesVerification('linux')).toEqual([
      'https://www.mavelo-civora.example/wp-json/mavelo/v2/update/manifest?app=civora&current=2.1.0&platform=linux',
      'https://www.mavelo-civora.example/index.php?rest_route=/mavelo/v2/update/manifest&app=civora&current=2.1.0&platform=linux',
    ]);
  });

  it('falls back to the second endpoint when the first answers 500', async () => {
    const appels = installerBureau({
      verifier_manifeste_maj_http: (a) =>
        String((a as { url: string }).url).includes('wp-json')
          ? JSON.stringify({ status: 500, body: 'erreur', error: '' })
          : JSON.stringify({ status: 200, body: JSON.stringify(manifeste()), error: '' }),
    });
    const r = await verifierMiseAJour(CLES);
    expect(r).toMatchObject({ ok: true, miseAJourDisponible: true, derniereVersion: '2.2.0' });
    expect(appels.map((a) => (a.args as { url: string }).url)).toEqual(adressesVerification('linux'));
    expect(Number(stock.get('mavelo-last-update-check-ms'))).toBeGreaterThan(0);
  });

  it.each([
    [
      'the same version',
      manifeste({ latest_version: '2.1.0' }),
      {
        ok: true,
        miseAJourDisponible: false,
        message: 'Votre application est à jour (version 2.1.0). Vos données restent 100 % hors ligne.',
      },
    ],
    ['no update offered', { ok: false, message: 'Rien de neuf.' }, { ok: true, miseAJourDisponible: false, message: 'Rien de neuf.' }],
    [
      'a status short of full certification',
      manifeste({ statut_certification: 'CERTIFIEE' }),
      { ok: false, message: "Cette version n'est pas encore certifiée à 100 % par MAVELO." },
    ],
    [
      "another application's signed manifest",
      manifeste({ slug: 'autreapp' }),
      { ok: false, miseAJourDisponible: false, message: MSG_AUTRE_APPLICATION },
    ],
  ])('answers %s', async (_cas, m, attendu) => {
    installerBureau({ verifier_manifeste_maj_http: () => JSON.stringify({ status: 200, body: JSON.stringify(m), error: '' }) });
    expect(await verifierMiseAJour(CLES)).toMatchObject(attendu);
  });

  it("names the host's platform in the check, Linux when the host names none", async () => {
    const reponses = { verifier_manifeste_maj_http: () => JSON.stringify({ status: 200, body: '{}', error: '' }) };
    for (const [plateforme, attendue] of [
      ['windows', 'windows'],
      ['linux', 'linux'],
      [undefined, 'linux'],
    ] as const) {
      const appels = installerBureau(reponses, plateforme);
      await verifierMiseAJour(CLES);
      expect(appels[0]?.args).toEqual({ url: adressesVerification(attendue)[0] });
    }
  });

  it('asks from the page when the host has no status, and gives the offline message when neither reaches the site', async () => {
    installerBureau({ verifier_manifeste_maj_http: () => JSON.stringify({ status: 0, body: '', error: 'Could not resolve host' }) });
    const page = vi.fn(async (_url: string) => {
      throw new TypeError('Failed to fetch');
    });
    vi.stubGlobal('fetch', page);
    expect(await verifierMiseAJour(CLES)).toMatchObject({ ok: false, message: MSG_HORS_LIGNE });
    // The page asked each address itself after the host had no status for it.
    expect(page.mock.calls.map((c) => c[0])).toEqual(adressesVerification('linux'));
    expect(stock.has('mavelo-last-update-check-ms')).toBe(false);
  });
});

describe('browser download', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('refuses bytes whose footprint differs from the manifest and saves nothing', async () => {
    const octets = new Uint8Array(2048).fill(7);
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(octets, { status: 200 })),
    );
    const enregistre = vi.fn();
    vi.stubGlobal('document', { createElement: enregistre });
    const etapes: number[] = [];
    const r = await installerMiseAJour(manifeste(), 'awa', (p) => etapes.push(p.pct), CLES);
    expect(r).toEqual({ ok: false, permissionRequise: false, cheminLocal: '', message: MSG_ENDOMMAGE });
    expect(etapes).toEqual([2, 60, 98]);
    expect(enregistre).not.toHaveBeenCalled();
  });
});

describe('native install', () => {
  afterEach(() => vi.unstubAllGlobals());
  const demande = (progres: ProgresHote[]) => ({
    url: 'https://www.mavelo-civora.example/maj.apk',
    nomFichier: 'maj.apk',
    empreinte: 'ab'.repeat(32),
    progres: (p: ProgresHote) => progres.push(p),
  });

  it('maps the Android answer, clamps its progress and stops listening at the end', async () => {
    const retire = vi.fn();
    let ecouteur: (d: unknown) => void = () => {};
    const plugin: MaveloNative = {
      addListener: async (_nom, e) => {
        ecouteur = e;
        return { remove: retire };
      },
      downloadAndInstallUpdate: async () => {
        ecouteur({ receivedBytes: 3_145_728, totalBytes: 2_097_152, pct: 140 });
        return { ok: true, launched: false, permissionRequired: true, path: '/sdcard/maj.apk' };
      },
    };
    installerAndroid(plugin);
    const progres: ProgresHote[] = [];
    expect(await telechargerEtInstallerParHote(demande(progres))).toEqual({
      ok: true,
      lancee: false,
      permissionRequise: true,
      chemin: '/sdcard/maj.apk',
      message: MSG_PERMISSION_ANDROID,
    });
    expect(progres).toEqual([{ pct: 100, recusMo: 3, attenduMo: 2, octetsRecus: 3_145_728 }]);
    expect(retire).toHaveBeenCalledOnce();
  });

  it('wraps a desktop failure with its text', async () => {
    installerBureau({
      telecharger_et_lancer_maj_exe: () => {
        throw 'Contrôle SHA-256 refusé : fichier supprimé automatiquement. Vos données sont intactes.';
      },
    });
    const r = await telechargerEtInstallerParHote(demande([]));
    expect(r).toMatchObject({
      ok: false,
      message: 'Échec de la mise à jour : Contrôle SHA-256 refusé : fichier supprimé automatiquement. Vos données sont intactes.',
    });
  });

  it('reports a hand-over the system refused as a failure, with where the verified package is', async () => {
    installerBureau({
      telecharger_et_lancer_maj_exe: () =>
        JSON.stringify({
          ok: false,
          path: '/home/awa/maj.deb',
          sha256: 'ab'.repeat(32),
          message: "Ouverture de l'installeur impossible : aucun programme",
        }),
    });
    const r = await telechargerEtInstallerParHote(demande([]));
    expect(r).toEqual({
      ok: false,
      lancee: false,
      permissionRequise: false,
      chemin: '/home/awa/maj.deb',
      message: "Ouverture de l'installeur impossible : aucun programme",
    });
  });
});
