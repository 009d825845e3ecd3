// Chromium side of the sync benchmark, on the real IndexedDB of the built application
// (npm run build first): the same packet chosen through the team screen's import button
// while the database holds 50,000 records; time from the file choice to the summary.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { DESKTOP, launchChromium } from '../../e2e/support/chromium';
import { startStaticServer, type StaticServer } from '../../e2e/support/static-server';
import { ouvrirConnecte, semerFiches } from '../../e2e/browser/module-session';
import { fichesDetenues, fichesDuPaquet, module, N } from './donnees';

let server: StaticServer;
let browser: Browser;
let dossier: string;

beforeAll(async () => {
  server = await startStaticServer(join(process.cwd(), 'dist'));
  browser = await launchChromium();
  dossier = mkdtempSync(join(tmpdir(), 'mavelo-bench-sync-'));
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  rmSync(dossier, { recursive: true, force: true });
});

it('sync packet import in Chromium', async () => {
  const chemin = join(dossier, 'paquet.json');
  writeFileSync(chemin, JSON.stringify({ version_format: 1, tables: { [module.table]: fichesDuPaquet() }, tombstones: [] }, null, 2));
  const { context, page } = await ouvrirConnecte(browser, server.url, DESKTOP);
  const detenues = fichesDetenues();
  for (let i = 0; i < detenues.length; i += 10_000) await semerFiches(page, module.table, detenues.slice(i, i + 10_000));
  await page.locator('.mavelo-shell').getByRole('button', { name: 'Équipe', exact: true }).first().click();
  const [selecteur] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'Importer paquet sync (.json)' }).click(),
  ]);
  // Long tasks of the page during the import: how long it went without answering the user.
  await page.evaluate(() => {
    const w = window as unknown as { tachesLongues: number[] };
    w.tachesLongues = [];
    new PerformanceObserver((liste) => {
      for (const e of liste.getEntries()) w.tachesLongues.push(e.duration);
    }).observe({ type: 'longtask' });
  });
  const t0 = performance.now();
  await selecteur.setFiles(chemin);
  const resume = `Synchronisation : ${N / 4} ajouté(s), ${N / 4} mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.`;
  await page
    .getByRole('status')
    .filter({ hasText: resume })
    .waitFor({ timeout: 5 * 60 * 1000 });
  const duree = performance.now() - t0;
  expect(duree).toBeGreaterThan(0);
  const taches = await page.evaluate(() => (window as unknown as { tachesLongues: number[] }).tachesLongues);
  const pire = Math.max(0, ...taches);
  console.log(`\nChromium : import de ${N} fiches dans une base de ${N} (choix du fichier → résumé affiché) ${duree.toFixed(0)} ms`);
  console.log(
    `Chromium : tâches longues pendant l'import : ${taches.length}, la plus longue ${pire.toFixed(0)} ms (lecture JSON du fichier comprise)`,
  );
  await context.close();
});
