// Chromium side of the start-up benchmark: from launching the browser process to the
// first interactive screen (set-up on a fresh device, PIN screen after a restart, the
// dashboard after a reload in the same session), plus what the start-up downloads.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { chromium, type BrowserContext } from 'playwright-core';
import { startStaticServer, type StaticServer } from '../../e2e/support/static-server';
import { CHROMIUM_PATH, DESKTOP } from '../../e2e/support/chromium';
import { initialiserAppareil } from '../../e2e/browser/parcours';
import { resumer } from './statistiques';

const REPETITIONS = 9;
const ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];

let server: StaticServer;
let profil: string;

beforeAll(async () => {
  server = await startStaticServer(join(process.cwd(), 'dist'));
  profil = mkdtempSync(join(tmpdir(), 'mavelo-bench-'));
});

afterAll(async () => {
  await server?.close();
  rmSync(profil, { recursive: true, force: true });
});

const lancer = (dossier: string): Promise<BrowserContext> =>
  chromium.launchPersistentContext(dossier, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: ARGS,
    viewport: DESKTOP,
    locale: 'fr-FR',
  });

it('time to the first interactive screen in Chromium', async () => {
  const lignes: string[] = [];
  const fraiche: number[] = [];
  const pin: number[] = [];
  const pinPage: number[] = [];
  const rechargement: number[] = [];
  let octets: { url: string; taille: number }[] = [];

  for (let i = 0; i < REPETITIONS; i += 1) {
    const dossier = mkdtempSync(join(tmpdir(), 'mavelo-bench-vierge-'));
    const t0 = performance.now();
    const ctx = await lancer(dossier);
    const page = ctx.pages()[0] ?? (await ctx.newPage());
    const recus: { url: string; taille: number }[] = [];
    page.on(
      'response',
      (r) =>
        void r.body().then(
          (b) => recus.push({ url: r.url(), taille: b.length }),
          () => undefined,
        ),
    );
    await page.goto(`${server.url}/`);
    await page.getByLabel('Identifiant du Propriétaire *').waitFor();
    fraiche.push(performance.now() - t0);
    if (i === 0) {
      await page.waitForLoadState('networkidle');
      octets = recus;
    }
    await ctx.close();
    rmSync(dossier, { recursive: true, force: true });
  }

  // One set-up in a kept profile; every restart then opens on the PIN screen.
  {
    const ctx = await lancer(profil);
    const page = ctx.pages()[0] ?? (await ctx.newPage());
    await page.goto(`${server.url}/`);
    await initialiserAppareil(page);
    await ctx.close();
  }
  for (let i = 0; i < REPETITIONS; i += 1) {
    const t0 = performance.now();
    const ctx = await lancer(profil);
    const page = ctx.pages()[0] ?? (await ctx.newPage());
    await page.goto(`${server.url}/`);
    await page.getByRole('group', { name: 'Clavier numérique PIN' }).waitFor();
    pin.push(performance.now() - t0);
    pinPage.push(await page.evaluate(() => performance.now()));
    await page.getByLabel('Code PIN (6 chiffres) *').fill('246813');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    const t1 = performance.now();
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    rechargement.push(performance.now() - t1);
    await ctx.close();
  }

  lignes.push(resumer('Chromium, appareil neuf → initialisation', fraiche));
  lignes.push(resumer('Chromium, redémarrage → écran PIN', pin));
  lignes.push(resumer('  dont page (navigation → écran PIN)', pinPage));
  lignes.push(resumer('Chromium, rechargement → tableau de bord', rechargement));
  const scripts = octets.filter((o) => /\.(js|css)$/.test(o.url));
  lignes.push(
    `Fichiers JS/CSS chargés au démarrage : ${scripts.map((o) => `${o.url.split('/').pop()} ${(o.taille / 1024).toFixed(1)} Kio`).join(', ')}`,
  );
  console.log(`\n${lignes.join('\n')}\n`);
});
