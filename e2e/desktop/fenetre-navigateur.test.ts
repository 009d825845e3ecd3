// The browser window as an application window: no developer tools, no second browser on
// the app's profile, no silent end when the browser is lost, and its lock and data folder
// kept private. Keys are typed on the X display, as a user at the keyboard would.
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, lstatSync, mkdirSync, mkdtempSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, expect, it } from 'vitest';
import { BrowserWindowApp, DesktopApp, ecranXvfb } from '../support/desktop';

const banc = ecranXvfb();
const TITRE = 'MAVELO Civora Pro';

interface Cible {
  type: string;
  url: string;
  targetId: string;
}

async function cibles(app: BrowserWindowApp): Promise<Cible[]> {
  return (await app.send('Target.getTargets', {}, false)).targetInfos as Cible[];
}

// Pages and developer tools besides the application's own page.
async function intrus(app: BrowserWindowApp): Promise<string[]> {
  return (await cibles(app))
    .filter((t) => t.url.startsWith('devtools:') || (t.type === 'page' && !t.url.startsWith(`${app.origine}/`)))
    .map((t) => `${t.type} ${t.url}`);
}

function profil(home: string): string {
  return join(home, '.local', 'share', 'com.mavelo.civora', 'navigateur', 'profil');
}

// The browser's main process: the one started with the profile that is no child type.
function navigateurPrincipal(home: string): number {
  const lignes = spawnSync('pgrep', ['-a', '-f', '--', `--user-data-dir=${profil(home)}`], { encoding: 'utf8' })
    .stdout.split('\n')
    .filter((l) => l !== '' && !l.includes('--type='));
  return Number(lignes[0]?.split(' ')[0] ?? 0);
}

function touches(display: string, ...keys: string[]): void {
  const env = { ...process.env, DISPLAY: display };
  const fenetres = execFileSync('xdotool', ['search', '--name', `^${TITRE}$`], { env })
    .toString()
    .trim()
    .split('\n');
  for (const fenetre of fenetres) {
    for (const key of keys) execFileSync('xdotool', ['key', '--window', fenetre, key], { env });
  }
}

describe('the browser window at the keyboard', () => {
  it('opens neither developer tools nor another browser window or tab', async () => {
    const app = await BrowserWindowApp.launch(banc.display, DesktopApp.newHome(), {});
    try {
      await expect.poll(() => banc.display.windowTitles()).toContain(TITRE);
      await app.run(`window.__touchesVues = [];
        window.addEventListener('keydown', (e) => window.__touchesVues.push(e.key)); return true;`);
      const cas: [string, string][] = [
        ['F12', 'F12'],
        ['ctrl+shift+i', 'I'],
        ['ctrl+shift+j', 'J'],
        ['ctrl+shift+c', 'C'],
        ['ctrl+n', 'n'],
        ['ctrl+t', 't'],
        ['ctrl+shift+n', 'N'],
        ['ctrl+u', 'u'],
      ];
      for (const [touche, vue] of cas) {
        // Typed again until the page has it (a window just mapped may miss the first key):
        // whatever the browser did with it is then done or under way.
        await expect
          .poll(async () => {
            touches(banc.display.name, touche);
            return app.run<string[]>('return window.__touchesVues;');
          })
          .toContain(vue);
        await expect.poll(() => intrus(app), { message: touche }).toEqual([]);
        await app.run('window.__touchesVues = []; return true;');
      }
      expect(banc.display.windowTitles().filter((t) => /DevTools|New Tab|Nouvel onglet/.test(t))).toEqual([]);
      expect(banc.display.windowTitles().filter((t) => t === TITRE)).toHaveLength(1);
      await expect.poll(() => app.run<boolean>('return !!window.__MAVELO_HOST__;')).toBe(true);
    } finally {
      await app.quit();
    }
  });

  it('closes any other window or tab opened on its profile, and leaves the app host unresolvable there', async () => {
    const app = await BrowserWindowApp.launch(banc.display, DesktopApp.newHome(), {});
    try {
      for (const params of [
        { url: 'about:blank', newWindow: true },
        { url: 'chrome://newtab/' },
        { url: `${app.origine}/index.html`, newWindow: true },
      ]) {
        const { targetId } = (await app.send('Target.createTarget', params, false)) as { targetId: string };
        await expect.poll(async () => (await cibles(app)).some((t) => t.targetId === targetId), { message: params.url }).toBe(false);
      }
      await expect.poll(() => intrus(app)).toEqual([]);

      const navigateur = spawnSync('pgrep', ['-a', '-f', '--', `--user-data-dir=${profil(app.home)}`], {
        encoding: 'utf8',
      }).stdout;
      expect(navigateur).toContain('--host-resolver-rules=MAP app.localhost ~NOTFOUND');
    } finally {
      await app.quit();
    }
  });
});

describe('the browser window when the browser fails', () => {
  it('starts the browser once more when it is killed after a good start, then gives up with a message', async () => {
    const app = await BrowserWindowApp.launch(banc.display, DesktopApp.newHome(), {});
    try {
      const premier = navigateurPrincipal(app.home);
      expect(premier).toBeGreaterThan(0);
      process.kill(premier, 'SIGKILL');
      await expect.poll(() => navigateurPrincipal(app.home), { timeout: 60_000 }).not.toBe(premier);
      await expect.poll(() => navigateurPrincipal(app.home)).toBeGreaterThan(0);
      await app.attach();
      const refus = await app.run<string>(`
        try { await window.__MAVELO_HOST__.invoke('commande_inexistante', {}); return 'resolved'; }
        catch (e) { return String(e); }`);
      expect(refus).toContain('commande_inexistante');

      process.kill(navigateurPrincipal(app.home), 'SIGKILL');
      await expect.poll(() => app.hasEnded, { timeout: 60_000 }).toBe(true);
      expect(app.status).not.toBe(0);
      expect(app.stderr).toContain("s'est arrêté de manière inattendue");
    } finally {
      await app.quit();
    }
  });

  it('reloads the page after its renderer crashed, and the page still reaches the host', async () => {
    const app = await BrowserWindowApp.launch(banc.display, DesktopApp.newHome(), {});
    try {
      await app.run('window.__avantLePlantage = true; return true;');
      await app.send('Page.crash', {}).catch(() => ({}));
      await app.attach();
      await expect.poll(() => app.run<boolean>('return window.__avantLePlantage === undefined;')).toBe(true);
      const reponses = await app.run<string[]>(`
        const une = async () => {
          try { await window.__MAVELO_HOST__.invoke('commande_inexistante', {}); return 'resolved'; }
          catch (e) { return String(e); }
        };
        return [await une(), await une()];`);
      // Each answer reached the new document's context, whose number restarted at one.
      for (const r of reponses) expect(r).toContain('commande_inexistante');
      expect(app.hasEnded).toBe(false);
    } finally {
      await app.quit();
    }
  });

  it('gives up on a browser that never answers on its pipe, and a browser that refuses to start', async () => {
    const cas: [string, string, string][] = [
      ['silencieux', 'exec sleep 600', 'ne répond pas'],
      ['refus', 'echo "remote debugging is disabled by policy" >&2; exit 1', 'dès son lancement'],
    ];
    for (const [nom, corps, message] of cas) {
      const dossier = mkdtempSync(join(tmpdir(), `mavelo-navigateur-${nom}-`));
      writeFileSync(join(dossier, 'chromium'), `#!/bin/sh\n${corps}\n`);
      chmodSync(join(dossier, 'chromium'), 0o755);
      const app = BrowserWindowApp.start(banc.display, DesktopApp.newHome(), {
        env: { PATH: `${dossier}:/usr/bin:/bin` },
      });
      try {
        await expect.poll(() => app.hasEnded, { timeout: 60_000 }).toBe(true);
        expect(app.status, nom).toBe(1);
        expect(app.stderr, nom).toContain(message);
      } finally {
        await app.quit();
      }
    }
  });

  it('ends a browser that stays deaf to a termination request after a short grace', async () => {
    const dossier = mkdtempSync(join(tmpdir(), 'mavelo-navigateur-sourd-'));
    writeFileSync(join(dossier, 'chromium'), `#!/bin/sh\ntrap '' TERM\nexec sleep 600\n`);
    chmodSync(join(dossier, 'chromium'), 0o755);
    const app = BrowserWindowApp.start(banc.display, DesktopApp.newHome(), { env: { PATH: `${dossier}:/usr/bin:/bin` } });
    await sleep(1000);
    await app.quit();
    expect(app.hasEnded).toBe(true);
  });
});

describe('the data folder and its lock', () => {
  it('remakes a regular file left where the wake-up pipe goes, and keeps the folder private', async () => {
    const home = DesktopApp.newHome();
    const donnees = join(home, '.local', 'share', 'com.mavelo.civora');
    mkdirSync(donnees, { recursive: true, mode: 0o755 });
    chmodSync(donnees, 0o755);
    writeFileSync(join(donnees, 'instance.reveil'), 'pas un tube');

    const app = await BrowserWindowApp.launch(banc.display, home, {});
    try {
      await expect.poll(() => lstatSync(join(donnees, 'instance.reveil')).isFIFO()).toBe(true);
      expect(statSync(donnees).mode & 0o777).toBe(0o700);

      // The pipe works: a second start, in either window, brings this one forward and ends.
      for (const fenetre of ['--fenetre=navigateur', '']) {
        const second = spawnSync(process.env.MAVELO_BINARY ?? join(process.cwd(), 'build', 'mavelo-civora'), [fenetre].filter(Boolean), {
          env: { ...process.env, DISPLAY: banc.display.name, HOME: home, XDG_DATA_HOME: join(home, '.local', 'share') },
          timeout: 30_000,
        });
        expect(second.status, fenetre).toBe(0);
      }
      expect(banc.display.windowTitles().filter((t) => t === TITRE)).toHaveLength(1);
    } finally {
      await app.quit();
    }
  });
});
