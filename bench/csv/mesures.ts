// CSV export and import of 10,000 records in Chromium, through the module screen: time from the
// click to the saved file, time from the chosen file to the count message, the longest frame and
// the progress updates seen during the import, and how often the module's store was read in
// full meanwhile. Run with bench/csv/run.sh after npm run build.
import { mkdtemp, readFile } from 'node:fs/promises';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { DESKTOP, launchChromium } from '../../e2e/support/chromium';
import { startStaticServer } from '../../e2e/support/static-server';
import { ouvrirConnecte, semerFiches } from '../../e2e/browser/module-session';
import { moduleParId } from '../../ui/core/catalogue';

// MAVELO_BENCH_CSV_ROWS sets the number of records (10,000 by default).
const N = Number(process.env.MAVELO_BENCH_CSV_ROWS) || 10_000;
const module = moduleParId('module1')!;
const TEXTES = ['Hélène "la doyenne"; Zone 2', 'Ligne 1\nLigne 2', '=1+1', 'Marché Total, Secteur École', '@SUM(A1)'];

function fiches(): Record<string, unknown>[] {
  const options = module.champs.find((c) => c.cle === 'nature_acte')!.options!;
  const t0 = Date.UTC(2026, 0, 1);
  return Array.from({ length: N }, (_, i) => ({
    id: `bench-${i}`,
    op_uuid: `op-bench-${i}`,
    version_enregistrement: 1,
    cree_le: new Date(t0 + i * 1000).toISOString(),
    modifie_le: new Date(t0 + i * 1000).toISOString(),
    est_formation: false,
    est_exemple: false,
    num_registre: `ACT-${i}`,
    date_acte: `${String((i % 28) + 1).padStart(2, '0')}/${String((i % 12) + 1).padStart(2, '0')}/${2000 + (i % 26)}`,
    nom_administre: `${TEXTES[i % TEXTES.length]} ${i}`,
    nature_acte: options[i % options.length],
    zone_bloc: `Zone ${i % 9}`,
    telephone_usager: `+242 06 ${String(i).padStart(7, '0')}`,
    nb_personnes: i % 40,
    timbre_frais: (i * 37) % 100_000,
    statut: 'Transmis Mairie',
    observations: TEXTES[(i * 3) % TEXTES.length],
  }));
}

async function ouvrirModule(page: Page): Promise<void> {
  await page.locator('.mavelo-shell').getByRole('button', { name: module.nom, exact: true }).first().click();
  await page.getByRole('heading', { name: module.nom }).waitFor();
  await page.locator('.mavelo-etat-liste', { hasText: 'Chargement' }).waitFor({ state: 'detached' });
}

// Sums the import's named phases as the page marks them (count and total milliseconds each).
const SUIVRE_PHASES = () => {
  const w = window as unknown as { phases: Record<string, { n: number; ms: number; max: number }> };
  w.phases = {};
  new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) {
      if (!e.name.startsWith('import:') && !e.name.startsWith('lot:')) continue;
      const p = (w.phases[e.name] ??= { n: 0, ms: 0, max: 0 });
      p.n++;
      p.ms += e.duration;
      p.max = Math.max(p.max, e.duration);
    }
  }).observe({ type: 'measure' });
};

// Counts the full reads of each store (a list reload reads its store whole).
const COMPTER_LECTURES = () => {
  const w = window as unknown as { lecturesCompletes: Record<string, number> };
  w.lecturesCompletes = {};
  for (const proto of [IDBObjectStore.prototype, IDBIndex.prototype]) {
    const getAll = proto.getAll;
    proto.getAll = function (this: IDBObjectStore | IDBIndex, ...args: Parameters<IDBObjectStore['getAll']>) {
      const nom = 'objectStore' in this ? this.objectStore.name : this.name;
      w.lecturesCompletes[nom] = (w.lecturesCompletes[nom] ?? 0) + 1;
      return getAll.apply(this, args);
    } as typeof getAll;
  }
};

it(`CSV: export and import of ${N} records`, async () => {
  const server = await startStaticServer(process.env.MAVELO_DIST ?? join(process.cwd(), 'dist'));
  const browser = await launchChromium();
  const lignes: string[] = [];
  try {
    const source = await ouvrirConnecte(browser, server.url, DESKTOP);
    const toutes = fiches();
    for (let i = 0; i < N; i += 2000) await semerFiches(source.page, module.table, toutes.slice(i, i + 2000));
    await ouvrirModule(source.page);
    await source.page.locator('.mavelo-tableau tbody tr td').first().waitFor();
    await source.page.getByRole('button', { name: /Outils/ }).click();
    const t0 = Date.now();
    const [telechargement] = await Promise.all([
      source.page.waitForEvent('download'),
      source.page.getByRole('button', { name: 'CSV', exact: true }).click(),
    ]);
    await telechargement.path();
    const dureeExport = Date.now() - t0;
    // The download goes when its page closes: keep a copy for the import.
    const chemin = join(await mkdtemp(join(tmpdir(), 'mavelo-bench-csv-')), telechargement.suggestedFilename());
    await telechargement.saveAs(chemin);
    await source.page
      .getByRole('status')
      .filter({ hasText: `${N} ligne(s) CSV exportée(s).` })
      .waitFor();
    const octets = await readFile(chemin);
    lignes.push(`export: ${N} records, ${(octets.length / 1024 / 1024).toFixed(2)} MB, click to saved file ${dureeExport} ms`);
    await source.context.close();

    const cible = await ouvrirConnecte(browser, server.url, DESKTOP);
    await cible.page.addInitScript(COMPTER_LECTURES);
    await cible.page.addInitScript(SUIVRE_PHASES);
    await cible.page.reload();
    await cible.page.waitForSelector('.mavelo-shell');
    await ouvrirModule(cible.page);
    await cible.page.evaluate(() => {
      const w = window as unknown as {
        suivi: { images: number; pire: number; progres: Set<string>; taches: number[]; choisi: boolean; vu: boolean };
      };
      w.suivi = { images: 0, pire: 0, progres: new Set(), taches: [], choisi: false, vu: false };
      // From the file chosen (its rows are read before the progress shows) while rows are being
      // saved: the progress shows and is not full (the list's reload follows).
      const enCours = () => {
        const barre = document.querySelector<HTMLProgressElement>('.mavelo-progression-csv progress');
        if (barre) w.suivi.vu = true;
        if (!w.suivi.choisi) return false;
        if (!w.suivi.vu) return true;
        return barre !== null && barre.value < barre.max;
      };
      // Main-thread tasks over 50 ms meanwhile.
      new PerformanceObserver((liste) => {
        if (!enCours()) return;
        for (const e of liste.getEntries()) w.suivi.taches.push(e.duration);
      }).observe({ type: 'longtask' });
      let avant = performance.now();
      const image = () => {
        const t = performance.now();
        const texte = document.querySelector('.mavelo-progression-csv span')?.textContent;
        if (texte && enCours()) {
          w.suivi.pire = Math.max(w.suivi.pire, t - avant);
          w.suivi.images++;
          w.suivi.progres.add(texte);
        }
        avant = t;
        requestAnimationFrame(image);
      };
      requestAnimationFrame(image);
    });
    const lecturesAvant = await cible.page.evaluate(() => ({
      ...(window as unknown as { lecturesCompletes: Record<string, number> }).lecturesCompletes,
    }));
    await cible.page.getByRole('button', { name: /Outils/ }).click();
    const [choix] = await Promise.all([
      cible.page.waitForEvent('filechooser'),
      cible.page.getByRole('button', { name: 'Importer CSV' }).click(),
    ]);
    // MAVELO_BENCH_CSV_PROFIL=1: the page's JavaScript profile during the import, top functions by own time.
    const profil = process.env.MAVELO_BENCH_CSV_PROFIL ? await cible.context.newCDPSession(cible.page) : null;
    if (profil) {
      await profil.send('Profiler.enable');
      await profil.send('Profiler.setSamplingInterval', { interval: 500 });
      await profil.send('Profiler.start');
    }
    const t1 = Date.now();
    await cible.page.evaluate(() => void ((window as unknown as { suivi: { choisi: boolean } }).suivi.choisi = true));
    await choix.setFiles(chemin);
    await cible.page.locator('.mavelo-progression-csv').waitFor();
    await cible.page
      .getByRole('status')
      .filter({ hasText: `${N} ligne(s) importée(s) depuis le fichier CSV.` })
      .waitFor({ timeout: 15 * 60 * 1000 });
    const dureeImport = Date.now() - t1;
    if (profil) {
      const { profile } = await profil.send('Profiler.stop');
      const propre = new Map<string, number>();
      const pas = new Map<number, number>();
      profile.timeDeltas?.forEach((d, i) => pas.set(profile.samples![i], (pas.get(profile.samples![i]) ?? 0) + d));
      for (const n of profile.nodes) {
        const f = n.callFrame;
        const cle = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber}`;
        propre.set(cle, (propre.get(cle) ?? 0) + (pas.get(n.id) ?? 0) / 1000);
      }
      const total = [...propre.values()].reduce((a, b) => a + b, 0);
      lignes.push(`profile: ${(total / 1000).toFixed(1)} s sampled; own time by function:`);
      for (const [cle, ms] of [...propre].sort((a, b) => b[1] - a[1]).slice(0, 30))
        lignes.push(`  ${ms.toFixed(0).padStart(7)} ms  ${cle}`);
    }
    const phases = await cible.page.evaluate(
      () => (window as unknown as { phases: Record<string, { n: number; ms: number; max: number }> }).phases,
    );
    const suivi = await cible.page.evaluate(() => {
      const w = window as unknown as {
        suivi: { images: number; pire: number; progres: Set<string>; taches: number[] };
        lecturesCompletes: Record<string, number>;
      };
      return {
        images: w.suivi.images,
        pire: w.suivi.pire,
        progres: [...w.suivi.progres],
        lectures: w.lecturesCompletes,
        taches: w.suivi.taches,
      };
    });
    const lecturesModule = (suivi.lectures[module.table] ?? 0) - (lecturesAvant[module.table] ?? 0);
    lignes.push(
      `import: ${N} rows in ${(dureeImport / 1000).toFixed(1)} s (${(dureeImport / N).toFixed(2)} ms a row) | frames while saving ${suivi.images}, longest ${suivi.pire.toFixed(0)} ms` +
        ` | main-thread tasks over 50 ms: ${suivi.taches.length}, the longest ${[...suivi.taches]
          .sort((x, y) => y - x)
          .slice(0, 5)
          .map((d) => d.toFixed(0))
          .join(', ')} ms` +
        ` | ${suivi.progres.length} progress texts seen (last "${suivi.progres.at(-1) ?? ''}") | full reads of the module's store during the import: ${lecturesModule}`,
    );
    // Where the time went: the import's loop (rows read, batch saved, pause for the page, the
    // list's reload at the end), then the parts of each batch's save.
    for (const [nom, p] of Object.entries(phases).sort(([a], [b]) => (a < b ? -1 : 1))) {
      lignes.push(
        `  ${nom.padEnd(24)} ${(p.ms / 1000).toFixed(2).padStart(7)} s  ×${String(p.n).padStart(5)}  mean ${(p.ms / p.n).toFixed(1).padStart(6)} ms  max ${p.max.toFixed(0).padStart(5)} ms`,
      );
    }
    await cible.context.close();
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(
    `\nCSV, ${module.id}, Chromium ${DESKTOP.width}×${DESKTOP.height}, load average ${loadavg()[0].toFixed(1)} on ${cpus().length} cores\n${lignes.join('\n')}`,
  );
});
