// Module screen in Chromium: time from opening a module to its first drawn rows and to the whole
// list (its counter line), and from a keystroke in the search box to the updated list, for 1,000,
// 10,000 and 50,000 records, printed side by side. Run with bench/module/run.sh after npm run build. With MAVELO_DIST_REFERENCE set
// to another build's folder, that build is measured too, in turn with this one at each size.
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { it } from 'vitest';
import { DESKTOP, launchChromium } from '../../e2e/support/chromium';
import { startStaticServer } from '../../e2e/support/static-server';
import { ouvrirConnecte, semerFiches } from '../../e2e/browser/module-session';
import { CATALOGUE } from '../../ui/core/catalogue';
import { MARQUE_RECHERCHE_PRETE } from '../../ui/screens/module/prechauffage';

const TAILLES = (process.env.MAVELO_BENCH_TAILLES ?? '1000,10000,50000').split(',').map(Number);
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
  const builds = [{ nom: 'this build', dossier: process.env.MAVELO_DIST ?? join(process.cwd(), 'dist') }];
  if (process.env.MAVELO_DIST_REFERENCE) builds.unshift({ nom: 'reference', dossier: process.env.MAVELO_DIST_REFERENCE });
  const servers = await Promise.all(builds.map((b) => startStaticServer(b.dossier)));
  const browser = await launchChromium();
  const module = CATALOGUE[0];
  const lignes: string[] = [];
  try {
    for (const [n, b] of TAILLES.flatMap((n) => builds.map((_, b) => [n, b] as const))) {
      const server = servers[b];
      const { context, page } = await ouvrirConnecte(browser, server.url, DESKTOP);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Performance.enable');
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
      const completes: number[] = [];
      const preparations: number[] = [];
      const frappes: { travail: number[]; images: number[]; cpu: number[] }[] = [];
      let lignesDessinees = 0;
      for (let essai = 0; essai < 5; essai++) {
        await page.reload();
        await page.waitForSelector('.mavelo-shell');
        // The first rows may come before the whole list: the list is whole once its counter
        // line counts every record.
        const { premieres, complete } = await page.evaluate(
          async ({ nom, n }) => {
            const bouton = [...document.querySelectorAll<HTMLButtonElement>('.mavelo-shell button')].find(
              (b) => b.textContent?.trim() === nom,
            )!;
            const t0 = performance.now();
            bouton.click();
            while (!document.querySelector('.mavelo-tableau tbody tr td')) await new Promise(requestAnimationFrame);
            const premieres = performance.now() - t0;
            const compte = () =>
              Number(
                /^\d+/.exec((document.querySelector('.mavelo-module-compteur')?.textContent ?? '').replace(/[\s\u00a0\u202f]/g, ''))?.[0],
              );
            while (compte() !== n) await new Promise(requestAnimationFrame);
            return { premieres, complete: performance.now() - t0 };
          },
          { nom: module.nom, n },
        );
        rendus.push(premieres);
        completes.push(complete);
        lignesDessinees = await page.locator('.mavelo-tableau tbody tr').count();
        // The list prepares its search while idle after it is drawn; typing starts once it is ready
        // (a build that does not say so is given 3 s).
        preparations.push(
          await page.evaluate(
            async ({ marque, n }) => {
              const t0 = performance.now();
              const prete = () => performance.getEntriesByName(marque).some((e) => (e as PerformanceMark).detail === n);
              while (!prete()) {
                if (performance.now() - t0 > 3000) return NaN;
                await new Promise(requestAnimationFrame);
              }
              return performance.now() - t0;
            },
            { marque: MARQUE_RECHERCHE_PRETE, n },
          ),
        );
        // Each keystroke in its own call, between two readings of the main thread's CPU time: on a
        // shared machine the wall-clock times also hold the moments other processes had the CPU.
        const frapper = (c: string | null) =>
          page.evaluate(async (c) => {
            const champ = document.querySelector<HTMLInputElement>('input.mavelo-recherche')!;
            // A task boundary without the clamping of nested timers.
            const tache = () =>
              new Promise<void>((r) => {
                const canal = new MessageChannel();
                canal.port1.onmessage = () => r();
                canal.port2.postMessage(0);
              });
            const t0 = performance.now();
            if (c !== null) {
              champ.value += c;
              champ.dispatchEvent(new Event('input', { bubbles: true }));
            }
            // The screen re-renders in a microtask, before the next task; reading a box then lays
            // the new list out. That is the keystroke's own work.
            await tache();
            document.body.getBoundingClientRect();
            const travail = performance.now() - t0;
            // Then the frame that shows it, and what runs after that paint.
            await new Promise<void>((r) => requestAnimationFrame(() => r()));
            await tache();
            return { travail, image: performance.now() - t0 };
          }, c);
        const tempsFil = async () =>
          ((await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime')?.value ?? 0) * 1000;
        const cpu = async (c: string | null) => {
          const avant = await tempsFil();
          const r = await frapper(c);
          return { ...r, cpu: (await tempsFil()) - avant };
        };
        const vides: number[] = [];
        for (let i = 0; i < 5; i++) vides.push((await cpu(null)).cpu);
        const frappe = { travail: [] as number[], images: [] as number[], cpu: [] as number[] };
        for (const c of RECHERCHE) {
          const r = await cpu(c);
          frappe.travail.push(r.travail);
          frappe.images.push(r.image);
          frappe.cpu.push(Math.max(0, r.cpu - mediane(vides)));
        }
        frappes.push(frappe);
        await page.evaluate(() => {
          const champ = document.querySelector<HTMLInputElement>('input.mavelo-recherche')!;
          champ.value = '';
          champ.dispatchEvent(new Event('input', { bubbles: true }));
        });
      }
      const premieres = frappes.map((f) => f.travail[0]);
      const travail = frappes.flatMap((f) => f.travail);
      const images = frappes.flatMap((f) => f.images);
      const premieresCpu = frappes.map((f) => f.cpu[0]);
      const cpu = frappes.flatMap((f) => f.cpu);
      const nouvelles = [
        `${builds.length > 1 ? `[${builds[b].nom}] ` : ''}${String(n).padStart(6)} records | first rows median ${mediane(rendus).toFixed(1)} ms (min ${Math.min(...rendus).toFixed(1)}) | whole list median ${mediane(completes).toFixed(1)} ms | rows drawn ${lignesDessinees} | bare IndexedDB read ${lecture.toFixed(1)} ms | search ready ${mediane(preparations).toFixed(0)} ms after the rows`,
        `${' '.repeat(6)}   keystroke work: first ${mediane(premieres).toFixed(1)} ms (worst first ${Math.max(...premieres).toFixed(1)}) | median ${mediane(travail).toFixed(1)} ms | worst ${Math.max(...travail).toFixed(1)} ms` +
          ` | to the painted frame: median ${mediane(images).toFixed(1)} ms, worst ${Math.max(...images).toFixed(1)} ms`,
        `${' '.repeat(6)}   keystroke main-thread CPU (its work and its frame): first ${mediane(premieresCpu).toFixed(1)} ms (worst first ${Math.max(...premieresCpu).toFixed(1)}) | median ${mediane(cpu).toFixed(1)} ms | worst ${Math.max(...cpu).toFixed(1)} ms`,
      ];
      // Printed as they come too: a long run stopped midway keeps what it measured.
      console.log(`${nouvelles.join('\n')}\n   (load average ${loadavg()[0].toFixed(1)})`);
      lignes.push(...nouvelles);
      await context.close();
    }
  } finally {
    await browser.close();
    await Promise.all(servers.map((s) => s.close()));
  }
  console.log(
    `\nModule screen, ${module.id}, Chromium ${DESKTOP.width}×${DESKTOP.height}, load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores\n${lignes.join('\n')}`,
  );
});
