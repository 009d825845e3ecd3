// A collaborator signing in from a phone over plain http, where the page has no Web Crypto.
// Measured from the press on the button to the sign-in request reaching the office (the
// derivations are nearly all of it), for a later sign-in (PIN and password) and a first
// access (those two plus the new PIN and password), at CPU 1x, 4x and 6x, several ways:
// "JS page", the derivation before WebAssembly (JavaScript on the page, Worker and
// WebAssembly hidden); with MAVELO_DIST_AVANT=<an earlier build>, "avant page" and "avant
// worker", that build's derivation on the page (Worker hidden) and as it ships; then this
// build's: "page sans SIMD" (Worker and SIMD hidden), "page" (Worker hidden) and "worker"
// (as it ships). Chromium slows only a page's own thread (its DevTools refuse to slow a
// worker), so a "page" figure is the honest one for a slow phone, and what a single-core
// phone does; a "worker" figure shows the page answering meanwhile and runs at this
// machine's speed. Also measured: how late a 50 ms timer of the page ran meanwhile (a tap
// waits as long), whether the hashes sent equal Node's own PBKDF2, and the CPU time of the
// page's thread and of the whole renderer (its workers too). At 1x that CPU time is the
// work itself, which a busy machine does not inflate as it does the elapsed time: on an idle
// machine a "page" run at a slowdown lasts about its 1x page CPU time multiplied by the
// slowdown. At a slowdown the CPU figures grow with it (the throttled thread stays busy).
import { pbkdf2Sync } from 'node:crypto';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page, Route } from 'playwright-core';
import { afterAll, beforeAll, it } from 'vitest';
import { PHONE, launchChromium } from '../../e2e/support/chromium';
import { startStaticServer, type StaticServer } from '../../e2e/support/static-server';
import { TEXTES_REJOINDRE as T } from '../../ui/team/textesCollaborateur';
import { ITERATIONS_PAR_DEFAUT } from '../../ui/security/identifiants';

const DIST = process.env.MAVELO_DIST ?? join(process.cwd(), 'dist');
const DIST_AVANT = process.env.MAVELO_DIST_AVANT;
const REPETITIONS = Number(process.env.MAVELO_BENCH_REPETITIONS) || 1;
// MAVELO_BENCH_CPU=6 measures one slowdown only; MAVELO_BENCH_VARIANTES=page,worker some ways only.
const CPU = (process.env.MAVELO_BENCH_CPU ?? '1,4,6').split(',').map(Number);
const HOTE = 'bureau.lan';
const SEL = '00112233445566778899aabbccddeeff';
const SAISIE = { identifiant: 'ama', motDePasse: 'initial1', pin: '246810', nouveauMdp: 'perso-ama', nouveauPin: '135790' };

let serveur: StaticServer;
let serveurAvant: StaticServer | undefined;
let navigateur: Browser;

beforeAll(async () => {
  serveur = await startStaticServer(DIST);
  if (DIST_AVANT) serveurAvant = await startStaticServer(DIST_AVANT);
  // A name that is not loopback: the page is then not a secure context, as on the office's Wi-Fi.
  navigateur = await launchChromium([`--host-resolver-rules=MAP ${HOTE} 127.0.0.1`]);
});
afterAll(async () => {
  await navigateur?.close();
  await serveur?.close();
  await serveurAvant?.close();
});

interface Variante {
  nom: string;
  avant: boolean;
  masquer: { worker: boolean; wasm: boolean; simd: boolean };
}

const VARIANTES: Variante[] = [
  { nom: 'JS page', avant: false, masquer: { worker: true, wasm: true, simd: true } },
  ...(DIST_AVANT
    ? [
        { nom: 'avant page', avant: true, masquer: { worker: true, wasm: false, simd: false } },
        { nom: 'avant worker', avant: true, masquer: { worker: false, wasm: false, simd: false } },
      ]
    : []),
  { nom: 'page sans SIMD', avant: false, masquer: { worker: true, wasm: false, simd: true } },
  { nom: 'page', avant: false, masquer: { worker: true, wasm: false, simd: false } },
  { nom: 'worker', avant: false, masquer: { worker: false, wasm: false, simd: false } },
].filter((v) => !process.env.MAVELO_BENCH_VARIANTES || process.env.MAVELO_BENCH_VARIANTES.split(',').includes(v.nom));
type Parcours = 'connexion' | 'premier accès';

interface Mesure {
  ms: number;
  /** CPU time of the page's own thread, and of the whole renderer (workers included). */
  cpuPageMs: number;
  cpuRenduMs: number;
  retardMaxMs: number;
  hashesJustes: boolean;
}

const hex = (secret: string) => pbkdf2Sync(secret, Buffer.from(SEL, 'hex'), ITERATIONS_PAR_DEFAUT, 32, 'sha256').toString('hex');

/** The office, answering the invitation and the salt, and timing the sign-in request. */
async function bureau(page: Page, premierAcces: boolean, surConnexion: (corps: Record<string, string>) => void): Promise<void> {
  const repondre = (route: Route, corps: unknown) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(corps) });
  await page.route('**/api/wifi/**', async (route) => {
    const chemin = new URL(route.request().url()).pathname;
    if (chemin === '/api/wifi/info')
      return repondre(route, { mode_principal: true, app_nom: 'MAVELO', app_version: '2.1.0', structure_nom: 'Banc', revision: 1 });
    if (chemin === '/api/wifi/rejoindre') {
      return repondre(route, {
        ok: true,
        identifiant: SAISIE.identifiant,
        nom_complet: 'Ama',
        sel_hex: SEL,
        a_mot_de_passe: true,
        premier_acces: premierAcces,
      });
    }
    if (chemin === '/api/wifi/salt') return repondre(route, { ok: true, sel_hex: SEL, a_mot_de_passe: true, premier_acces: premierAcces });
    if (chemin === '/api/wifi/login') {
      surConnexion(route.request().postDataJSON() as Record<string, string>);
      // Refused, so that the form stays for the next measure.
      return route.fulfill({
        status: 401,
        contentType: 'application/json',
        body: JSON.stringify({ ok: false, erreur: 'Code PIN incorrect.' }),
      });
    }
    return route.abort();
  });
}

async function mesurer(variante: Variante, parcours: Parcours, cpu: number): Promise<Mesure> {
  const context = await navigateur.newContext({ viewport: PHONE, locale: 'fr-FR', hasTouch: true, isMobile: true });
  const page = await context.newPage();
  try {
    await page.addInitScript((masquer) => {
      const g = globalThis as Record<string, unknown>;
      if (masquer.worker) delete g.Worker;
      if (masquer.wasm) delete g.WebAssembly;
      // The SIMD feature test validates a small SIMD module: refused, the plain build loads.
      else if (masquer.simd) WebAssembly.validate = () => false;
    }, variante.masquer);
    let fin: (corps: Record<string, string>) => void = () => undefined;
    const connexion = new Promise<Record<string, string>>((r) => (fin = r));
    await bureau(page, parcours === 'premier accès', (corps) => fin(corps));
    const origine = variante.avant && serveurAvant ? serveurAvant : serveur;
    await page.goto(`http://${HOTE}:${new URL(origine.url).port}/rejoindre-equipe`);
    await page.getByRole('heading', { name: T.titreInvitation }).waitFor();
    if (parcours === 'premier accès') {
      await page.getByLabel(T.champCode).fill('123456');
      await page.getByRole('button', { name: T.boutonCode }).click();
      await page.getByLabel(T.champMotDePasseInitial).fill(SAISIE.motDePasse);
      await page.getByLabel(T.champPinInitial).fill(SAISIE.pin);
      await page.getByLabel(T.champNouveauMdp).fill(SAISIE.nouveauMdp);
      await page.getByLabel(T.champConfirmationMdp).fill(SAISIE.nouveauMdp);
      await page.getByLabel(T.champNouveauPin).fill(SAISIE.nouveauPin);
      await page.getByLabel(T.champConfirmationPin).fill(SAISIE.nouveauPin);
    } else {
      await page.getByRole('tab', { name: T.ongletDirect }).click();
      await page.getByLabel(T.champIdentifiant).fill(SAISIE.identifiant);
      await page.getByLabel(T.champMotDePasse).fill(SAISIE.motDePasse);
      await page.getByLabel(T.champPin).fill(SAISIE.pin);
    }
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
    await page.evaluate(() => {
      const w = window as unknown as { retardMax: number };
      w.retardMax = 0;
      let attendu = performance.now() + 50;
      setInterval(() => {
        const maintenant = performance.now();
        w.retardMax = Math.max(w.retardMax, maintenant - attendu);
        attendu = maintenant + 50;
      }, 50);
    });
    const bouton = parcours === 'premier accès' ? T.boutonPremierAcces : T.boutonConnexion;
    await cdp.send('Performance.enable');
    const temps = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const valeur = (nom: string) => (metrics.find((m) => m.name === nom)?.value ?? 0) * 1000;
      return { fil: valeur('ThreadTime'), rendu: valeur('ProcessTime') };
    };
    const avant = await temps();
    const t0 = Date.now();
    await page.getByRole('button', { name: bouton }).click();
    const corps = await connexion;
    const ms = Date.now() - t0;
    const apres = await temps();
    const retardMaxMs = await page.evaluate(() => (window as unknown as { retardMax: number }).retardMax);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const sel2 = corps.nouveau_sel_hex;
    const hashesJustes =
      corps.pin_hash_hex === hex(SAISIE.pin) &&
      corps.mot_de_passe_hash_hex === hex(SAISIE.motDePasse) &&
      (parcours === 'connexion' ||
        (corps.nouveau_pin_hash_hex ===
          pbkdf2Sync(SAISIE.nouveauPin, Buffer.from(sel2, 'hex'), ITERATIONS_PAR_DEFAUT, 32, 'sha256').toString('hex') &&
          corps.nouveau_mdp_hash_hex ===
            pbkdf2Sync(SAISIE.nouveauMdp, Buffer.from(sel2, 'hex'), ITERATIONS_PAR_DEFAUT, 32, 'sha256').toString('hex')));
    return { ms, cpuPageMs: apres.fil - avant.fil, cpuRenduMs: apres.rendu - avant.rendu, retardMaxMs, hashesJustes };
  } finally {
    await context.close();
  }
}

const secondes = (ms: number) => `${(ms / 1000).toFixed(2).padStart(6)} s`;

it('sign-in and first access on a phone at CPU 1x, 4x and 6x, before and now', async () => {
  console.log(
    `machine : ${cpus().length} cœurs, charge ${loadavg()
      .map((c) => c.toFixed(1))
      .join(' / ')}, ${REPETITIONS} mesure(s) par case`,
  );
  for (const parcours of ['connexion', 'premier accès'] as const) {
    for (const cpu of CPU) {
      // The ways take turns, so that a change in the machine's load falls on all of them.
      const mesures = VARIANTES.map((): Mesure[] => []);
      for (let i = 0; i < REPETITIONS; i += 1) {
        for (const [n, variante] of VARIANTES.entries()) mesures[n].push(await mesurer(variante, parcours, cpu));
      }
      const lignes = VARIANTES.map((variante, n) => {
        const ms = mesures[n].map((m) => m.ms).sort((a, b) => a - b);
        const mediane = ms[Math.floor((ms.length - 1) / 2)];
        const retard = Math.max(...mesures[n].map((m) => m.retardMaxMs));
        const justes = mesures[n].every((m) => m.hashesJustes) ? 'hashes identiques à PBKDF2 de Node' : 'HASHES DIFFÉRENTS';
        const min = ms.length > 1 ? ` (min ${secondes(ms[0]).trim()})` : '';
        const cpu = (choisir: (m: Mesure) => number) => Math.min(...mesures[n].map(choisir));
        return (
          `${variante.nom.padEnd(14)} ${secondes(mediane)}${min.padEnd(13)}   CPU fil de la page ${secondes(cpu((m) => m.cpuPageMs))}` +
          `, rendu ${secondes(cpu((m) => m.cpuRenduMs))}   retard max du minuteur ${retard.toFixed(0).padStart(5)} ms   ${justes}`
        );
      });
      console.log(`${parcours} à CPU ${cpu}× :\n  ${lignes.join('\n  ')}`);
    }
  }
});
