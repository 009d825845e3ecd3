// The update check in the real window, against a local HTTPS server whose certificate
// comes from an authority made for this run; the test host trusts that authority and
// accepts the test's manifest key besides the built-in ones.
import { ed25519 } from '@noble/curves/ed25519.js';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp, ecranXvfb } from '../support/desktop';
import { AIDES, attendre } from './parcours';

const HOTE_ESSAI = process.env.MAVELO_UPDATE_TEST_HOST ?? join(process.cwd(), 'build', 'tests', 'mavelo-civora-essai-maj');
const banc = ecranXvfb();
const b64u = (o: Uint8Array) => Buffer.from(o).toString('base64url');

function certificats(): { dossier: string; cle: Buffer; cert: Buffer } {
  const dossier = mkdtempSync(join(tmpdir(), 'mavelo-ca-'));
  writeFileSync(join(dossier, 'ext.cnf'), 'subjectAltName=DNS:www.mavelo-civora.example,DNS:mavelo-civora.example\n');
  const ossl = (...args: string[]) => execFileSync('openssl', args, { cwd: dossier, stdio: 'ignore' });
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  ossl('req', '-x509', ...ec, '-days', '2', '-subj', '/CN=Autorite de test', '-keyout', 'ca.key', '-out', 'ca.pem');
  ossl('req', ...ec, '-subj', '/CN=www.mavelo-civora.example', '-keyout', 'server.key', '-out', 'server.csr');
  ossl(
    'x509',
    '-req',
    '-in',
    'server.csr',
    '-CA',
    'ca.pem',
    '-CAkey',
    'ca.key',
    '-CAcreateserial',
    '-days',
    '2',
    '-extfile',
    'ext.cnf',
    '-out',
    'server.pem',
  );
  return { dossier, cle: readFileSync(join(dossier, 'server.key')), cert: readFileSync(join(dossier, 'server.pem')) };
}

const paquet = Buffer.concat([Buffer.from('!<arch>\n'), Buffer.alloc(200_000, 0x2a)]);
const cleEssai = ed25519.keygen();
const autreCle = ed25519.keygen();

interface Offre {
  version: string;
  url: string;
  filename?: string;
}
let offre: Offre = { version: '2.2.0', url: 'https://www.mavelo-civora.example/fichiers/maj.deb' };

function manifeste(secret: Uint8Array): string {
  const m = {
    ok: true,
    latest_version: offre.version,
    statut_certification: 'CERTIFIEE_100_POURCENT',
    sha256_binaire: createHash('sha256').update(paquet).digest('hex'),
    slug: 'civora',
    version_code: 220,
    platform: 'linux',
    download_url: offre.url,
    size_bytes: paquet.length,
    ...(offre.filename ? { filename: offre.filename } : {}),
  };
  const message = `${m.slug}|${m.latest_version}|${m.version_code}|${m.sha256_binaire}`;
  return JSON.stringify({ ...m, signature_ed25519_v2: b64u(ed25519.sign(new TextEncoder().encode(message), secret)) });
}

describe('updates in the desktop window', () => {
  let serveur: Server;
  let dossierCa = '';
  let signature = cleEssai.secretKey;
  const demandes: string[] = [];

  beforeAll(async () => {
    const c = certificats();
    dossierCa = c.dossier;
    serveur = createServer({ key: c.cle, cert: c.cert }, (req, res) => {
      demandes.push(`${req.headers['user-agent']} ${req.url}`);
      if (req.url?.startsWith('/wp-json/mavelo/v2/update/manifest?')) {
        res.writeHead(200, { 'Content-Type': 'application/json' }).end(manifeste(signature));
      } else if (req.url === '/fichiers/maj.deb') {
        res.writeHead(200, { 'Content-Length': paquet.length }).end(paquet);
      } else if (req.url === '/fichiers/lent.deb') {
        // A slow line: a first part at once, then a trickle that never finishes by itself.
        res.writeHead(200, { 'Content-Length': paquet.length });
        res.write(paquet.subarray(0, 20_000));
        let envoye = 20_000;
        const goutte = setInterval(() => {
          if (res.destroyed || envoye >= paquet.length - 1000) return clearInterval(goutte);
          res.write(paquet.subarray(envoye, envoye + 500));
          envoye += 500;
        }, 500);
        res.on('close', () => clearInterval(goutte));
      } else {
        res.writeHead(404).end('absent');
      }
    });
    await new Promise<void>((ok) => serveur.listen(0, '127.0.0.1', ok));
  });
  afterAll(
    () =>
      new Promise<void>((ok) => {
        serveur.closeAllConnections();
        serveur.close(() => ok());
      }),
  );

  it('offers a manifest signed with an accepted key, installs it, and refuses one signed with another key', async () => {
    const app = await DesktopApp.launch(banc.display, DesktopApp.newHome(), {
      binary: HOTE_ESSAI,
      env: {
        MAVELO_ESSAI_CA: join(dossierCa, 'ca.pem'),
        MAVELO_ESSAI_PORT: String((serveur.address() as AddressInfo).port),
        MAVELO_ESSAI_CLE: b64u(cleEssai.publicKey),
      },
    });
    try {
      await attendre(app, `!!champ('Identifiant du Propriétaire *') && !!bouton('Configurer ma structure')`);
      await app.run(
        `${AIDES} saisir('Code PIN personnel (6 chiffres) *', '246813'); saisir('Confirmez le code PIN *', '246813'); bouton('Configurer ma structure').click();`,
      );
      await attendre(app, `!!bouton('Créer le compte et démarrer')`);
      await app.run(`${AIDES} saisir('Nom de votre structure', 'Comité Talangaï'); bouton('Créer le compte et démarrer').click();`);
      await attendre(app, `!!bouton('Mises à jour')`);
      await app.run(`${AIDES} bouton('Mises à jour').click();`);
      await attendre(app, `!!bouton('Vérifier les mises à jour')`);

      await app.run(`${AIDES} bouton('Vérifier les mises à jour').click();`);
      await attendre(app, `texte().includes('Nouvelle version 2.2.0 prête à installer') && !!bouton('Télécharger et installer v2.2.0')`);
      expect(demandes[0]).toMatch(/^MAVELO-App\/2\.1 \/wp-json\/mavelo\/v2\/update\/manifest\?app=civora&current=2\.1\.0&platform=linux$/);
      banc.display.screenshot('desktop-maj-disponible.png');

      await app.run(`${AIDES}
        window.__progresMaj = [];
        window.addEventListener('mavelo-update-progress', (e) => window.__progresMaj.push(e.detail));
        bouton('Télécharger et installer v2.2.0').click();`);
      await attendre(
        app,
        `texte().includes("ouvert dans l'installateur de paquets") && !!bouton('Vérifier les mises à jour') && !bouton('Vérifier les mises à jour').disabled`,
      );
      await expect
        .poll(() => readFileSync(join(app.home, '.local', 'share', 'com.mavelo.civora', 'updates', 'MAVELO_civora_v2.2.0.deb')).length)
        .toBe(paquet.length);
      // The host relayed the transfer's progress to the page, up to the whole file.
      await expect
        .poll(() => app.run<{ receivedBytes: number; totalBytes: number }[]>('return window.__progresMaj;'))
        .toContainEqual({ receivedBytes: paquet.length, totalBytes: paquet.length, pct: 100 });

      signature = autreCle.secretKey;
      await app.run(`${AIDES} bouton('Vérifier les mises à jour').click();`);
      await attendre(
        app,
        `texte().includes('Signature numérique Ed25519 refusée par votre application.') && !texte().includes('prête à installer')`,
      );
      banc.display.screenshot('desktop-maj-refusee.png');
    } finally {
      await app.quit();
    }
  });

  it('shows a verified package the desktop cannot open, and a download survives leaving the screen until the window closes', async () => {
    signature = cleEssai.secretKey;
    const app = await DesktopApp.launch(banc.display, DesktopApp.newHome(), {
      binary: HOTE_ESSAI,
      env: {
        MAVELO_ESSAI_CA: join(dossierCa, 'ca.pem'),
        MAVELO_ESSAI_PORT: String((serveur.address() as AddressInfo).port),
        MAVELO_ESSAI_CLE: b64u(cleEssai.publicKey),
      },
    });
    const dossierMaj = join(app.home, '.local', 'share', 'com.mavelo.civora', 'updates');
    let ferme = false;
    try {
      await attendre(app, `!!champ('Identifiant du Propriétaire *') && !!bouton('Configurer ma structure')`);
      await app.run(
        `${AIDES} saisir('Code PIN personnel (6 chiffres) *', '246813'); saisir('Confirmez le code PIN *', '246813'); bouton('Configurer ma structure').click();`,
      );
      await attendre(app, `!!bouton('Créer le compte et démarrer')`);
      await app.run(`${AIDES} saisir('Nom de votre structure', 'Comité Talangaï'); bouton('Créer le compte et démarrer').click();`);
      await attendre(app, `!!bouton('Mises à jour')`);
      await app.run(`${AIDES} bouton('Mises à jour').click();`);
      await attendre(app, `!!bouton('Vérifier les mises à jour')`);

      // The system has no program for the package: a failure, with where it is and the command.
      offre = {
        version: '2.2.1',
        url: 'https://www.mavelo-civora.example/fichiers/maj.deb',
        filename: 'MAVELO_civora_v2.2.1-sans-installeur.deb',
      };
      await app.run(`${AIDES} bouton('Vérifier les mises à jour').click();`);
      await attendre(app, `!!bouton('Télécharger et installer v2.2.1') && texte().includes('Taille : 0,2 Mo')`);
      await app.run(`${AIDES} bouton('Télécharger et installer v2.2.1').click();`);
      const commande = `sudo apt install '${join(dossierMaj, 'MAVELO_civora_v2.2.1-sans-installeur.deb')}'`;
      await attendre(
        app,
        `texte().includes("Ouverture de l'installeur impossible : aucun programme") && !!bouton('Copier la commande')
          && texte().includes(${JSON.stringify(commande)}) && !texte().includes("ouvert dans l'installateur")`,
      );
      banc.display.screenshot('desktop-maj-installation-manuelle.png');
      await app.resize(360, 800);
      await attendre(app, `window.innerWidth <= 360 && !!bouton('Copier la commande')`);
      banc.display.screenshot('desktop-maj-installation-manuelle-360.png');
      await app.resize(1200, 800);
      await attendre(app, `window.innerWidth > 1000 && !!bouton('Vérifier les mises à jour')`);

      // A slow download: leave the screen and come back, it is still running with its progress.
      offre = { version: '2.3.0', url: 'https://www.mavelo-civora.example/fichiers/lent.deb' };
      await app.run(`${AIDES} bouton('Vérifier les mises à jour').click();`);
      await attendre(app, `!!bouton('Télécharger et installer v2.3.0')`);
      await app.run(`${AIDES} bouton('Télécharger et installer v2.3.0').click();`);
      await attendre(app, `texte().includes('Téléchargement en cours (') && texte().includes(' Mo / 0,19 Mo)')`);
      await app.run(`${AIDES} bouton('Accueil').click();`);
      await attendre(app, `!bouton('Vérifier les mises à jour')`);
      await app.run(`${AIDES} bouton('Mises à jour').click();`);
      await attendre(
        app,
        `!!bouton('Vérifier les mises à jour') && bouton('Vérifier les mises à jour').disabled && !!bouton('Téléchargement sécurisé…') && bouton('Téléchargement sécurisé…').disabled && texte().includes('Téléchargement en cours (')`,
      );
      banc.display.screenshot('desktop-maj-en-cours.png');
      expect(readdirSync(dossierMaj).some((n) => n.endsWith('.part'))).toBe(true);

      // Closing the window ends the process at once and leaves no partial or new package.
      const debut = Date.now();
      await app.quit();
      ferme = true;
      expect(Date.now() - debut).toBeLessThan(10_000);
      expect(readdirSync(dossierMaj).filter((n) => n.includes('2.3.0'))).toEqual([]);
    } finally {
      if (!ferme) await app.quit();
    }
  });
});
