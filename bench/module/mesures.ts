// Module screen in Chromium: time from opening a module to its first drawn rows, and from a
// keystroke in the search box to the updated list, for 1,000 and 10,000 records, printed
// side by side. Run with bench/module/run.sh after npm run build.
import { join } from 'node:path';
import { it } from 'vitest';
import { DESKTOP, launchChromium } from '../../e2e/support/chromium';
import { startStaticServer } from '../../e2e/support/static-server';
import { ouvrirConnecte, semerFiches } from '../../e2e/browser/module-session';
import { CATALOGUE } from '../../ui/core/catalogue';

const TAILLES = [1_000, 10_000];
const MOTS = ['Mairie', 'Zone', 'École', 'Éclairage', 'Forage', 'Caniveau', 'Comité', 'Dalot', 'Marché', 'Quartier'];
const RECHERCHE = 'ecole zone';

function fiches(n: number, options: readonly string[]): Record<string, unknown>[] {
  const maintenant = Date.UTC(2026, 0, 1);
  return Array.from({ length: n }, (_, i) => ({
    id: `bench-${i}`,
    op_uuid: `op-bench-${i}`,
    version_enregistrement: 1,
    cree_le: new Date(maintenant + i * 1000).toISOString(),
    modifie_le: new Date(maintenant + i * 1000).toISOString(),
    est_formation: false,
    est_exemple: false,
    num_registre: `ACT-${i}`,
    date_acte: `${String((i % 28) + 1).padStart(2, '0')}/${String((i % 12) + 1).padStart(2, '0')}/${2000 + (i % 26)}`,
    nom_administre: `${MOTS[i % MOTS.length]} ${MOTS[(i * 7) % MOTS.length]} ${i}`,
    nature_acte: options[i % options.length],
    zone_bloc: `Zone ${i % 9}`,
    telephone_usager: `+242 06 ${String(i).padStart(7, '0')}`,
    nb_personnes: i % 40,
    timbre_frais: (i * 37) % 100_000,
    statut: 'Transmis Mairie',
    observations: 'Pièce vue',
  }));
}

const mediane = (v: number[]): number => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

it('module list: first render and search keystroke', async () => {
  const server = await startStaticServer(join(process.cwd(), 'dist'));
  const browser = await launchChromium();
  const module = CATALOGUE[0];
  const lignes: string[] = [];
  try {
    for (const n of TAILLES) {
      const { context, page } = await ouvrirConnecte(browser, server.url, DESKTOP);
      const options = module.champs.find((c) => c.cle === 'nature_acte')!.options!;
      const toutes = fiches(n, options);
      for (let i = 0; i < n; i += 2000) await semerFiches(page, module.table, toutes.slice(i, i + 2000));
      const lecture = await page.evaluate(async (table) => {
        const db = await new Promise<IDBDatabase>((ok) => {
          const r = indexedDB.open('mavelo_com_mavelo_civora');
          r.onsuccess = () => ok(r.result);
        });
        const t0 = performance.now();
        await new Promise((ok) => {
          const r = db.transaction([table]).objectStore(table).getAll();
          r.onsuccess = () => ok(r.result);
        });
        db.close();
        return performance.now() - t0;
      }, module.table);
      const rendus: number[] = [];
      const frappes: { travail: number[]; images: number[] }[] = [];
      let lignesDessinees = 0;
      for (let essai = 0; essai < 5; essai++) {
        await page.reload();
        await page.waitForSelector('.mavelo-shell');
        rendus.push(
          await page.evaluate(async (nom) => {
            const bouton = [...document.querySelectorAll<HTMLButtonElement>('.mavelo-shell button')].find(
              (b) => b.textContent?.trim() === nom,
            )!;
            const t0 = performance.now();
            bouton.click();
            while (!document.querySelector('.mavelo-tableau tbody tr td')) await new Promise(requestAnimationFrame);
            return performance.now() - t0;
          }, module.nom),
        );
        lignesDessinees = await page.locator('.mavelo-tableau tbody tr').count();
        frappes.push(
          await page.evaluate(async (texte) => {
            const champ = document.querySelector<HTMLInputElement>('input.mavelo-recherche')!;
            // A task boundary without the clamping of nested timers.
            const tache = () =>
              new Promise<void>((r) => {
                const canal = new MessageChannel();
                canal.port1.onmessage = () => r();
                canal.port2.postMessage(0);
              });
            const image = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
            const travail: number[] = [];
            const images: number[] = [];
            for (const c of texte) {
              const t0 = performance.now();
              champ.value += c;
              champ.dispatchEvent(new Event('input', { bubbles: true }));
              // The screen re-renders in a microtask, before the next task; reading a box then
              // lays the new list out. That is the keystroke's own work on the main thread.
              await tache();
              document.body.getBoundingClientRect();
              travail.push(performance.now() - t0);
              // Then the frame that shows it, and what runs after that paint.
              await image();
              await tache();
              images.push(performance.now() - t0);
            }
            champ.value = '';
            champ.dispatchEvent(new Event('input', { bubbles: true }));
            await image();
            return { travail, images };
          }, RECHERCHE),
        );
      }
      const premieres = frappes.map((f) => f.travail[0]);
      const travail = frappes.flatMap((f) => f.travail);
      const images = frappes.flatMap((f) => f.images);
      lignes.push(
        `${String(n).padStart(6)} records | first render median ${mediane(rendus).toFixed(1)} ms (min ${Math.min(...rendus).toFixed(1)}) | rows drawn ${lignesDessinees} | bare IndexedDB read ${lecture.toFixed(1)} ms`,
        `${' '.repeat(6)}   keystroke work: first ${mediane(premieres).toFixed(1)} ms (worst first ${Math.max(...premieres).toFixed(1)}) | median ${mediane(travail).toFixed(1)} ms | worst ${Math.max(...travail).toFixed(1)} ms` +
          ` | to the painted frame: median ${mediane(images).toFixed(1)} ms, worst ${Math.max(...images).toFixed(1)} ms`,
      );
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`\nModule screen, ${module.id}, Chromium ${DESKTOP.width}×${DESKTOP.height}\n${lignes.join('\n')}`);
});
