// Browser-window side of the start-up benchmark, against Chromium's own "--app" start on
// the same UI, measured alternately in one run under the same load. Both start on a fresh
// profile and end when the page's first script has run (its own mark): the browser window
// from the host process's start, split into the host's share (until the browser process
// starts) and the rest; the bare start from launching the browser. The browser window
// shows the app through the host; the bare start reads the same build from a local server.
// With MAVELO_BINARY_REFERENCE naming another build, that build's browser window is started
// in turn as well. Skipped when the application binary is not built.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Readable, Writable } from 'node:stream';
import { setTimeout as sleep } from 'node:timers/promises';
import { it } from 'vitest';
import { CHROMIUM_PATH } from '../../e2e/support/chromium';
import { BrowserWindowApp, DesktopApp, type Display } from '../../e2e/support/desktop';
import { MARQUE_SCRIPT } from '../../ui/screens/shell/marquesDemarrage';
import { APPLICATION_PRESENTE, REFERENCE, marquesApresDemarrage, preparerBanc } from './banc';
import { debutProcessus } from './processus';
import { rapport, resumer } from './statistiques';

const REPETITIONS = 7;
const banc = preparerBanc();

interface Marques {
  origine: number;
  script: number | null;
}
const LIRE_MARQUES = `({ origine: performance.timeOrigin, script: performance.getEntriesByName('${MARQUE_SCRIPT}')[0]?.startTime ?? null })`;

// Chromium started as a user's "--app" shortcut would, watched over its own pipe.
class ChromiumNu {
  private dernier = 0;
  private readonly attente = new Map<number, (m: { result?: Record<string, unknown> }) => void>();

  constructor(private readonly proc: ChildProcess) {
    let reste = Buffer.alloc(0);
    (proc.stdio[4] as Readable).on('data', (morceau: Buffer) => {
      reste = Buffer.concat([reste, morceau]);
      for (let fin = reste.indexOf(0); fin >= 0; fin = reste.indexOf(0)) {
        const m = JSON.parse(reste.subarray(0, fin).toString('utf8')) as { id?: number; result?: Record<string, unknown> };
        reste = reste.subarray(fin + 1);
        if (m.id !== undefined) this.attente.get(m.id)?.(m);
      }
    });
  }

  envoyer(method: string, params: Record<string, unknown>, sessionId?: string): Promise<Record<string, unknown>> {
    const id = ++this.dernier;
    return new Promise((ok) => {
      this.attente.set(id, (m) => ok(m.result ?? {}));
      (this.proc.stdio[3] as Writable).write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    });
  }

  /** Closes the browser as its close button does, and waits for it to end. */
  async arreter(): Promise<void> {
    const fin = new Promise((ok) => this.proc.once('exit', ok));
    await this.envoyer('Browser.close', {});
    await fin;
  }
}

async function marquesDuNu(nu: ChromiumNu): Promise<Marques> {
  let session = '';
  while (session === '') {
    const cibles = (await nu.envoyer('Target.getTargets', {})).targetInfos as { type: string; targetId: string }[];
    const page = cibles.find((c) => c.type === 'page');
    if (page) session = (await nu.envoyer('Target.attachToTarget', { targetId: page.targetId, flatten: true })).sessionId as string;
    else await sleep(20);
  }
  for (;;) {
    const r = await nu.envoyer('Runtime.evaluate', { expression: LIRE_MARQUES, returnByValue: true }, session);
    const m = (r.result as { value?: Marques } | undefined)?.value;
    if (m && m.script !== null) return m;
    await sleep(20);
  }
}

function debutNavigateur(home: string): number {
  const profil = join(home, '.local', 'share', 'com.mavelo.civora', 'navigateur', 'profil');
  const pids = spawnSync('pgrep', ['-f', '--', `--user-data-dir=${profil}`], { encoding: 'utf8' })
    .stdout.split('\n')
    .filter((l) => l !== '')
    .map(Number);
  return Math.min(...pids.map(debutProcessus));
}

interface Parts {
  total: number[];
  hote: number[];
  navigateur: number[];
  page: number[];
}
const parts = (): Parts => ({ total: [], hote: [], navigateur: [], page: [] });

/** One start of the browser window of `binaire` on a fresh home, up to the page's first script. */
async function demarrerFenetre(d: Display, parts: Parts, binaire?: string): Promise<void> {
  const home = DesktopApp.newHome();
  const app = BrowserWindowApp.start(d, home, { binary: binaire });
  await app.attach();
  const { marques: m, processus: hote } = await marquesApresDemarrage<Marques>(
    app,
    `return performance.getEntriesByName('${MARQUE_SCRIPT}').length > 0;`,
    `return ${LIRE_MARQUES};`,
  );
  const navigateur = debutNavigateur(home);
  parts.total.push(m.origine + (m.script ?? NaN) - hote);
  parts.hote.push(navigateur - hote);
  parts.navigateur.push(m.origine - navigateur);
  parts.page.push(m.script ?? NaN);
  await app.quit();
  rmSync(home, { recursive: true, force: true, maxRetries: 5 });
}

const lignesFenetre = (nom: string, p: Parts): string[] => [
  resumer(`${nom}, processus → script`, p.total),
  resumer('  processus hôte → processus navigateur', p.hote),
  resumer('  processus navigateur → navigation', p.navigateur),
  resumer('  navigation → script', p.page),
];

it.skipIf(!APPLICATION_PRESENTE)('browser window against a bare chromium --app start of the same page', async () => {
  const d = banc.display();
  const fenetre = parts();
  const reference = parts();
  const nu = { total: [] as number[], navigation: [] as number[], page: [] as number[] };
  for (let i = 0; i < REPETITIONS; i += 1) {
    await demarrerFenetre(d, fenetre);
    if (REFERENCE) await demarrerFenetre(d, reference, REFERENCE);

    const profil = mkdtempSync(join(tmpdir(), 'mavelo-bench-app-'));
    const debut = Date.now();
    const proc = spawn(
      CHROMIUM_PATH,
      [
        `--user-data-dir=${profil}`,
        `--app=${banc.serveur().url}/index.html`,
        '--no-first-run',
        '--no-sandbox',
        '--password-store=basic',
        '--remote-debugging-pipe',
      ],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'], env: { ...process.env, DISPLAY: d.name } },
    );
    const chromium = new ChromiumNu(proc);
    const n = await marquesDuNu(chromium);
    nu.total.push(n.origine + (n.script ?? NaN) - debut);
    nu.navigation.push(n.origine - debut);
    nu.page.push(n.script ?? NaN);
    await chromium.arreter();
    rmSync(profil, { recursive: true, force: true, maxRetries: 5 });
  }
  console.log(
    `\n${[
      `charge ${loadavg()[0].toFixed(1)} sur ${cpus().length} cœurs ; profils neufs, jusqu'au premier script de la page`,
      ...lignesFenetre('Fenêtre navigateur', fenetre),
      resumer('chromium --app, lancement → script', nu.total),
      resumer('  lancement → navigation', nu.navigation),
      resumer('  navigation → script', nu.page),
      `Fenêtre / chromium --app (médianes) : ${rapport(fenetre.total, nu.total)} ; part de l'hôte : ${rapport(fenetre.hote, nu.total)}`,
      ...(REFERENCE
        ? [
            `Build de référence (${REFERENCE}), mesuré en alternance :`,
            ...lignesFenetre('Référence', reference),
            `Référence / chromium --app (médianes) : ${rapport(reference.total, nu.total)} ; part de l'hôte : ${rapport(reference.hote, nu.total)}`,
          ]
        : []),
    ].join('\n')}\n`,
  );
});
