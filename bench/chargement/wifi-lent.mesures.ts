// A phone opening the join page from the office's sharing server (the real server, with
// the UI embedded as the host embeds it) over a slow Wi-Fi: 1.5 Mbit/s each way and 150 ms
// of latency, as Chromium emulates them. Measured for the first visit (empty cache) and a
// second one in the same browser (the return after an idle sign-out): bytes received on the
// wire (headers included, after compression), requests, connections opened, and the time
// until the page shows its form with its fonts.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createServer } from 'node:net';
import { cpus, loadavg } from 'node:os';
import type { Browser, BrowserContext } from 'playwright-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { PHONE, launchChromium } from '../../e2e/support/chromium';
import { TEXTES_REJOINDRE as T } from '../../ui/team/textesCollaborateur';

const SERVEUR = process.env.MAVELO_LAN_BENCH_SERVER ?? '';
const HOTE = 'bureau.lan';
const RESEAU = { offline: false, latency: 150, downloadThroughput: 1_500_000 / 8, uploadThroughput: 1_500_000 / 8 };

let serveur: ChildProcessWithoutNullStreams | undefined;
let port = 0;
let navigateur: Browser;

function portLibre(): Promise<number> {
  return new Promise((ok, ko) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const p = (s.address() as { port: number }).port;
      s.close(() => ok(p));
    });
    s.on('error', ko);
  });
}

beforeAll(async () => {
  if (!SERVEUR) throw new Error('MAVELO_LAN_BENCH_SERVER : lancer par bench/chargement/run.sh');
  const demande = await portLibre();
  serveur = spawn(SERVEUR, [String(demande), '10']);
  port = await new Promise<number>((ok, ko) => {
    serveur!.stdout.once('data', (d: Buffer) => ok(Number(String(d).trim().split(' ')[0])));
    serveur!.once('exit', (code) => ko(new Error(`lan_bench_server a quitté (${code})`)));
  });
  navigateur = await launchChromium([`--host-resolver-rules=MAP ${HOTE} 127.0.0.1`]);
});
afterAll(async () => {
  await navigateur?.close();
  serveur?.stdin.end();
});

interface Visite {
  octets: number;
  requetes: number;
  connexions: number;
  depuisCache: number;
  ms: number;
}

async function visiter(context: BrowserContext): Promise<Visite> {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', RESEAU);
  const octets = new Map<string, number>();
  const connexions = new Set<string>();
  const depuisCache = new Set<string>();
  let requetes = 0;
  cdp.on('Network.requestWillBeSent', () => (requetes += 1));
  cdp.on('Network.responseReceived', (e) => {
    if (e.response.fromDiskCache) depuisCache.add(e.requestId);
    else if (e.response.connectionId) connexions.add(String(e.response.connectionId));
  });
  cdp.on('Network.requestServedFromCache', (e) => depuisCache.add(e.requestId));
  cdp.on('Network.loadingFinished', (e) => octets.set(e.requestId, e.encodedDataLength));
  const t0 = Date.now();
  await page.goto(`http://${HOTE}:${port}/rejoindre-equipe`);
  await page.getByRole('heading', { name: T.titreInvitation }).waitFor();
  await page.evaluate(async () => {
    await document.fonts.ready;
  });
  const ms = Date.now() - t0;
  // Late responses (the sharing status the page asks for) are counted too.
  await page.waitForTimeout(1000);
  await page.close();
  return {
    octets: [...octets.values()].reduce((a, b) => a + b, 0),
    requetes,
    connexions: connexions.size,
    depuisCache: depuisCache.size,
    ms,
  };
}

const ligne = (nom: string, v: Visite) =>
  `${nom.padEnd(16)} ${(v.octets / 1000).toFixed(1).padStart(7)} kB   ${String(v.requetes).padStart(3)} requêtes (${v.depuisCache} du cache)   ` +
  `${String(v.connexions).padStart(3)} connexion(s)   page prête en ${(v.ms / 1000).toFixed(2)} s`;

it('first and second visit of the join page over a slow Wi-Fi', async () => {
  console.log(
    `machine : ${cpus().length} cœurs, charge ${loadavg()
      .map((c) => c.toFixed(1))
      .join(' / ')}`,
  );
  const context = await navigateur.newContext({ viewport: PHONE, locale: 'fr-FR', hasTouch: true, isMobile: true });
  try {
    const premiere = await visiter(context);
    const seconde = await visiter(context);
    console.log(`Wi-Fi 1,5 Mbit/s, 150 ms :\n  ${ligne('première visite', premiere)}\n  ${ligne('seconde visite', seconde)}`);
    expect(premiere.requetes).toBeGreaterThan(0);
  } finally {
    await context.close();
  }
});
