// Desktop-window side of the start-up benchmark: from asking for the application (driver
// and process start included) to the first interactive screen, on a fresh home and after
// a restart with an owner account. After each restart, the page's own marks give the
// time from the process's start to the PIN screen painted, without the driver, part by
// part; Chromium restarts on the same UI are measured in turn with the window's, the
// same way. With MAVELO_BINARY_REFERENCE naming another build, that build is restarted in
// turn as well, and the two are compared side by side. MAVELO_BENCH_DEMARRAGE_FICHES=<n> puts
// n records in the first register of both profiles before the restarts (none by default).
// Skipped when the application binary is not built.
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';
import { afterAll, beforeAll, it } from 'vitest';
import { CHROMIUM_PATH, DESKTOP } from '../../e2e/support/chromium';
import { DesktopApp } from '../../e2e/support/desktop';
import { initialiserAppareil } from '../../e2e/browser/parcours';
import { NOM_BASE } from '../../ui/core/base';
import { CATALOGUE } from '../../ui/core/catalogue';
import { MARQUE_COMPTES_LUS, MARQUE_ECRAN_PIN, MARQUE_SCRIPT } from '../../ui/screens/shell/marquesDemarrage';
import { APPLICATION_PRESENTE, REFERENCE, marquesApresDemarrage, preparerBanc } from './banc';
import { debutProcessus, enfants } from './processus';
import { rapport, resumer } from './statistiques';

const REPETITIONS = 7;
const FICHES = Number(process.env.MAVELO_BENCH_DEMARRAGE_FICHES) || 0;
/** Puts FICHES records in the first register, in the page's own database. */
const SEMER = `
  const db = await new Promise((ok, ko) => {
    const r = indexedDB.open(${JSON.stringify(NOM_BASE)});
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
  await new Promise((ok, ko) => {
    const tx = db.transaction([${JSON.stringify(CATALOGUE[0].table)}], 'readwrite');
    const store = tx.objectStore(${JSON.stringify(CATALOGUE[0].table)});
    for (let i = 0; i < ${FICHES}; i++) {
      const le = new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString();
      store.put({ id: 'bench-' + i, op_uuid: 'op-bench-' + i, version_enregistrement: 1, cree_le: le, modifie_le: le,
        est_formation: false, est_exemple: false, num_registre: 'ACT-' + i, date_acte: '01/01/2026',
        nom_administre: 'Zone École ' + i, zone_bloc: 'Zone ' + (i % 9), statut: 'Transmis Mairie', observations: 'Pièce vue' });
    }
    tx.oncomplete = () => ok();
    tx.onerror = () => ko(tx.error);
  });
  db.close();`;
const banc = preparerBanc();
let profil = '';

beforeAll(() => {
  if (APPLICATION_PRESENTE) profil = mkdtempSync(join(tmpdir(), 'mavelo-bench-'));
});

afterAll(() => {
  if (profil) rmSync(profil, { recursive: true, force: true });
});

const CLAVIER = `return !!document.querySelector('[aria-label="Clavier numérique PIN"]');`;
const INITIALISATION = `return [...document.querySelectorAll('label')].some((l) => l.textContent.trim() === 'Identifiant du Propriétaire *');`;
const PIN_PEINT = `return performance.getEntriesByName('${MARQUE_ECRAN_PIN}').length > 0;`;

interface Marques {
  origine: number;
  script: number;
  comptes: number;
  pin: number;
}

/** The page's marks, in ms since its navigation started (`origine`: that instant since 1970). */
const LIRE_MARQUES = `
  const m = (n) => performance.getEntriesByName(n)[0]?.startTime ?? NaN;
  return { origine: performance.timeOrigin, script: m('${MARQUE_SCRIPT}'), comptes: m('${MARQUE_COMPTES_LUS}'), pin: m('${MARQUE_ECRAN_PIN}') };`;

/** Start instant of the application's first web process, ms since 1970. */
function debutWeb(app: DesktopApp): number {
  const pid = app.appPid();
  return pid === null ? NaN : Math.min(...enfants(pid, 'WebKitWebProces').map(debutProcessus));
}

const ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];
const lancerChromium = (dossier: string): Promise<BrowserContext> =>
  chromium.launchPersistentContext(dossier, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: ARGS,
    viewport: DESKTOP,
    locale: 'fr-FR',
  });

it.skipIf(!APPLICATION_PRESENTE)('time to the first interactive screen in the desktop window', async () => {
  const d = banc.display();
  const fraiche: number[] = [];
  const pin: number[] = [];
  const pinPage: number[] = [];
  const parts = {
    total: [] as number[],
    web: [] as number[],
    navigation: [] as number[],
    script: [] as number[],
    comptes: [] as number[],
    peinture: [] as number[],
  };
  const chromiumParts = {
    total: [] as number[],
    navigation: [] as number[],
    script: [] as number[],
    comptes: [] as number[],
    peinture: [] as number[],
  };
  const reference = { total: [] as number[], web: [] as number[], navigation: [] as number[] };
  let home = '';
  for (let i = 0; i < REPETITIONS; i += 1) {
    const t0 = performance.now();
    const app = await DesktopApp.launch(d);
    await app.waitForScript(INITIALISATION, 30_000);
    fraiche.push(performance.now() - t0);
    if (i === 0) {
      home = app.home;
      await app.run(`
        for (const id of ['mavelo-init-pin', 'mavelo-init-pin-confirmation']) {
          const c = document.getElementById(id);
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(c, '246813');
          c.dispatchEvent(new Event('input', { bubbles: true }));
        }
        [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Créer le compte et démarrer').click();`);
      await app.waitForScript(`return !!document.querySelector('[data-testid="total-enregistrements"]');`, 30_000);
      if (FICHES > 0) await app.run(SEMER);
    }
    await app.quit();
  }
  {
    const ctx = await lancerChromium(profil);
    const page = ctx.pages()[0] ?? (await ctx.newPage());
    await page.goto(`${banc.serveur().url}/`);
    await initialiserAppareil(page);
    if (FICHES > 0) await page.evaluate(`(async () => { ${SEMER} })()`);
    await ctx.close();
  }
  for (let i = 0; i < REPETITIONS; i += 1) {
    const t0 = performance.now();
    const app = await DesktopApp.launch(d, home);
    await app.waitForScript(CLAVIER, 30_000);
    pin.push(performance.now() - t0);
    pinPage.push(await app.run<number>('return performance.now();'));
    const { marques: m, processus } = await marquesApresDemarrage<Marques>(app, PIN_PEINT, LIRE_MARQUES);
    const web = debutWeb(app);
    parts.total.push(m.origine + m.pin - processus);
    parts.web.push(web - processus);
    parts.navigation.push(m.origine - web);
    parts.script.push(m.script);
    parts.comptes.push(m.comptes - m.script);
    parts.peinture.push(m.pin - m.comptes);
    await app.quit();

    if (REFERENCE) {
      const ref = await DesktopApp.launch(d, home, { binary: REFERENCE });
      const { marques: r, processus: debutRef } = await marquesApresDemarrage<Marques>(ref, PIN_PEINT, LIRE_MARQUES);
      const webRef = debutWeb(ref);
      reference.total.push(r.origine + r.pin - debutRef);
      reference.web.push(webRef - debutRef);
      reference.navigation.push(r.origine - webRef);
      await ref.quit();
    }

    // The same restart in Chromium, from launching the browser.
    const debut = Date.now();
    const ctx = await lancerChromium(profil);
    const page = ctx.pages()[0] ?? (await ctx.newPage());
    await page.goto(`${banc.serveur().url}/`);
    await page.waitForFunction(PIN_PEINT.replace('return ', ''));
    const c = await page.evaluate<Marques>(`(() => { ${LIRE_MARQUES} })()`);
    chromiumParts.total.push(c.origine + c.pin - debut);
    chromiumParts.navigation.push(c.origine - debut);
    chromiumParts.script.push(c.script);
    chromiumParts.comptes.push(c.comptes - c.script);
    chromiumParts.peinture.push(c.pin - c.comptes);
    await ctx.close();
  }
  console.log(
    `\n${[
      `charge ${loadavg()[0].toFixed(1)} sur ${cpus().length} cœurs${FICHES > 0 ? ` ; ${FICHES} fiches dans le premier registre` : ''}`,
      resumer('Fenêtre, appareil neuf → initialisation', fraiche),
      resumer('Fenêtre, redémarrage → écran PIN', pin),
      resumer('  dont page (navigation → écran PIN)', pinPage),
      '(pilote WebKitWebDriver compris dans les deux premières lignes)',
      'Sans le pilote, du début du processus à l’écran PIN peint (marques de la page) :',
      resumer('Fenêtre, processus → écran PIN peint', parts.total),
      resumer('  processus → processus web', parts.web),
      resumer('  processus web → début de navigation', parts.navigation),
      resumer('  navigation → script exécuté (fichiers)', parts.script),
      resumer('  script → comptes lus (IndexedDB)', parts.comptes),
      resumer('  comptes lus → écran PIN peint', parts.peinture),
      resumer('Chromium, lancement → écran PIN peint', chromiumParts.total),
      resumer('  lancement → début de navigation', chromiumParts.navigation),
      resumer('  navigation → script exécuté (fichiers)', chromiumParts.script),
      resumer('  script → comptes lus (IndexedDB)', chromiumParts.comptes),
      resumer('  comptes lus → écran PIN peint', chromiumParts.peinture),
      `Fenêtre / Chromium (médianes, mesurées en alternance) : ${rapport(parts.total, chromiumParts.total)}`,
      ...(REFERENCE
        ? [
            `Build de référence (${REFERENCE}), mesuré en alternance :`,
            resumer('Référence, processus → écran PIN peint', reference.total),
            resumer('  processus → processus web', reference.web),
            resumer('  processus web → début de navigation', reference.navigation),
            `Fenêtre / référence (médianes) : ${rapport(parts.total, reference.total)}`,
            `Référence / Chromium (médianes) : ${rapport(reference.total, chromiumParts.total)}`,
          ]
        : []),
    ].join('\n')}\n`,
  );
});
