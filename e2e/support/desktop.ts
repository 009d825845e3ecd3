// The real desktop window under Xvfb, driven through WebKitWebDriver (W3C WebDriver).
// Each application gets a temporary home, so its web storage and Documents folder are
// isolated; the same home can be reused to start the application again.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll } from 'vitest';

export const APP_BINARY = process.env.MAVELO_BINARY ?? join(process.cwd(), 'build', 'mavelo-civora');
export const ARTIFACTS = join(process.cwd(), 'e2e', 'artifacts');

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const address = srv.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      srv.close(() => resolve(port));
    });
  });
}

async function waitFor(check: () => boolean | Promise<boolean>, what: string, ms = 20_000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

export class Display {
  private constructor(
    readonly name: string,
    private readonly proc: ChildProcess,
  ) {}

  static async start(): Promise<Display> {
    for (let n = 90 + Math.floor(Math.random() * 200); ; n++) {
      if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
      const proc = spawn('Xvfb', [`:${n}`, '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
        stdio: 'ignore',
      });
      await waitFor(() => existsSync(`/tmp/.X11-unix/X${n}`), 'Xvfb');
      return new Display(`:${n}`, proc);
    }
  }

  // Titles of the top-level windows currently mapped on this display.
  windowTitles(): string[] {
    const out = execFileSync('xwininfo', ['-root', '-tree'], {
      env: { ...process.env, DISPLAY: this.name },
    }).toString();
    return [...out.matchAll(/0x[0-9a-f]+ "([^"]*)"/g)].map((m) => m[1]);
  }

  screenshot(file: string): void {
    mkdirSync(ARTIFACTS, { recursive: true });
    execFileSync('import', ['-window', 'root', join(ARTIFACTS, file)], {
      env: { ...process.env, DISPLAY: this.name },
    });
  }

  stop(): void {
    this.proc.kill();
  }
}

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export class DesktopApp {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly session: string,
    readonly home: string,
  ) {}

  static newHome(): string {
    return mkdtempSync(join(tmpdir(), 'mavelo-home-'));
  }

  // Starts a driver that launches the application (or another build of the host) with the
  // given home folder and extra environment.
  static async launch(
    display: Display,
    home = DesktopApp.newHome(),
    options: { binary?: string; env?: Record<string, string> } = {},
  ): Promise<DesktopApp> {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      stdio: 'ignore',
      env: {
        ...process.env,
        DISPLAY: display.name,
        HOME: home,
        XDG_DATA_HOME: join(home, '.local', 'share'),
        XDG_CACHE_HOME: join(home, '.cache'),
        XDG_CONFIG_HOME: join(home, '.config'),
        WEBKIT_DISABLE_COMPOSITING_MODE: '1',
        NO_AT_BRIDGE: '1',
        ...options.env,
      },
    });
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => {
      try {
        return (await fetch(`${base}/status`)).ok;
      } catch {
        return false;
      }
    }, 'WebKitWebDriver');
    const created = await DesktopApp.request(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: options.binary ?? APP_BINARY, args: ['--automation'] },
        },
      },
    });
    const session = (created as { sessionId: string }).sessionId;
    const app = new DesktopApp(driver, base, session, home);
    await app.waitForScript('return document.readyState === "complete"');
    return app;
  }

  private static async request(base: string, method: string, path: string, body?: Json) {
    const res = await fetch(`${base}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const payload = (await res.json()) as { value: Json };
    if (!res.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(payload.value)}`);
    return payload.value;
  }

  private call(method: string, path: string, body?: Json) {
    return DesktopApp.request(this.base, method, `/session/${this.session}${path}`, body);
  }

  url(): Promise<string> {
    return this.call('GET', '/url') as Promise<string>;
  }

  title(): Promise<string> {
    return this.call('GET', '/title') as Promise<string>;
  }

  // Resizes the application's window (to look at a screen at a phone's width, say).
  async resize(width: number, height: number): Promise<void> {
    await this.call('POST', '/window/rect', { width, height });
  }

  // Runs `body` as an async function in the page; `arguments` are passed as `args`.
  async run<T = Json>(body: string, ...args: Json[]): Promise<T> {
    const script = `const args = arguments; const done = args[args.length - 1];
      (async () => { ${body} })().then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e) }));`;
    const out = (await this.call('POST', '/execute/async', { script, args })) as {
      ok: boolean;
      v: T;
      e: string;
    };
    if (!out.ok) throw new Error(out.e);
    return out.v;
  }

  async waitForScript(condition: string, ms = 20_000): Promise<void> {
    await waitFor(async () => {
      try {
        return Boolean(await this.run(condition));
      } catch {
        return false;
      }
    }, condition, ms);
  }

  // The application's own process (the driver's child).
  appPid(): number | null {
    try {
      const out = execFileSync('pgrep', ['-P', String(this.driver.pid)]).toString().trim();
      const pid = Number(out.split('\n')[0]);
      return Number.isFinite(pid) && pid > 0 ? pid : null;
    } catch {
      return null;
    }
  }

  // Quits cleanly, as a desktop session does (SIGTERM closes the window and ends the
  // event loop), then lets the driver go.
  async quit(): Promise<void> {
    const pid = this.appPid();
    if (pid !== null) {
      process.kill(pid, 'SIGTERM');
      await waitFor(() => {
        try {
          process.kill(pid, 0);
          return false;
        } catch {
          return true;
        }
      }, 'the application to exit');
    }
    try {
      await this.call('DELETE', '');
    } catch {
      // the session ended with the application
    }
    this.driver.kill();
  }
}

// One Xvfb display for the tests of a file, started before them and stopped after.
export function ecranXvfb(): { readonly display: Display } {
  const banc = {} as { display: Display };
  beforeAll(async () => {
    banc.display = await Display.start();
  });
  afterAll(() => {
    banc.display?.stop();
  });
  return banc;
}
