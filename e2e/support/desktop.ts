// The real desktop window under Xvfb, in either of its two forms: the WebKitGTK window
// driven through WebKitWebDriver (W3C WebDriver), or the browser window (Debian's Chromium
// started by the host), driven through the debugging session the host relays on its own
// descriptors 3 and 4 when started with "--automation". Neither opens a debugging port.
// Each application gets a temporary home, so its web storage and Documents folder are
// isolated; the same home can be reused to start the application again.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import type { Readable, Writable } from 'node:stream';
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

  /** `ecran`: the screen's width and height, as "1280x900". */
  static async start(ecran = '1280x900'): Promise<Display> {
    for (let n = 90 + Math.floor(Math.random() * 200); ; n++) {
      if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
      const proc = spawn('Xvfb', [`:${n}`, '-screen', '0', `${ecran}x24`, '-nolisten', 'tcp'], {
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

/** The two forms of the main window: the platform's web view, or an installed browser. */
export type Fenetre = 'webkitgtk' | 'navigateur';
export const FENETRES: readonly Fenetre[] = ['webkitgtk', 'navigateur'];

export interface LaunchOptions {
  binary?: string;
  env?: Record<string, string>;
  fenetre?: Fenetre;
}

/** What the tests do with a running application, whichever window shows it. */
export interface DesktopApp {
  readonly home: string;
  readonly fenetre: Fenetre;
  /** Where the application's own pages are served from in this window. */
  readonly origine: string;
  url(): Promise<string>;
  title(): Promise<string>;
  /** Runs `body` as an async function in the page; `arguments` are passed as `args`. */
  run<T = Json>(body: string, ...args: Json[]): Promise<T>;
  waitForScript(condition: string, ms?: number): Promise<void>;
  appPid(): number | null;
  /** Gives the window this outer size. */
  resize(width: number, height: number): Promise<void>;
  /** Closes the window as its close button does; the application ends with it (browser window only). */
  closeWindow(): Promise<void>;
  quit(): Promise<void>;
}

function newHome(): string {
  return mkdtempSync(join(tmpdir(), 'mavelo-home-'));
}

function homeEnv(display: Display, home: string): Record<string, string> {
  return {
    DISPLAY: display.name,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_CONFIG_HOME: join(home, '.config'),
    NO_AT_BRIDGE: '1',
  };
}

async function waitForPage(app: DesktopApp, condition: string, ms: number): Promise<void> {
  let last = '';
  try {
    await waitFor(
      async () => {
        try {
          return Boolean(await app.run(condition));
        } catch (e) {
          last = String(e);
          return false;
        }
      },
      condition,
      ms,
    );
  } catch (e) {
    throw new Error(`${String(e)}${last ? ` (last failure: ${last})` : ''}`);
  }
}

export const DesktopApp = {
  newHome,
  /** Starts the application (or another build of the host) with the given home and window. */
  launch(display: Display, home = newHome(), options: LaunchOptions = {}): Promise<DesktopApp> {
    return options.fenetre === 'navigateur' ? BrowserWindowApp.launch(display, home, options) : WebKitApp.launch(display, home, options);
  },
};

class WebKitApp implements DesktopApp {
  readonly fenetre = 'webkitgtk';
  readonly origine = 'mavelo://app';

  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly session: string,
    readonly home: string,
  ) {}

  // Starts a driver that launches the application with the given home folder and extra
  // environment.
  static async launch(display: Display, home: string, options: LaunchOptions): Promise<DesktopApp> {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      stdio: 'ignore',
      env: {
        ...process.env,
        ...homeEnv(display, home),
        WEBKIT_DISABLE_COMPOSITING_MODE: '1',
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
    const created = await WebKitApp.request(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: options.binary ?? APP_BINARY, args: ['--automation'] },
        },
      },
    });
    const session = (created as { sessionId: string }).sessionId;
    const app = new WebKitApp(driver, base, session, home);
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
    return WebKitApp.request(this.base, method, `/session/${this.session}${path}`, body);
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

  waitForScript(condition: string, ms = 20_000): Promise<void> {
    return waitForPage(this, condition, ms);
  }

  // The application's own process (the driver's child).
  appPid(): number | null {
    try {
      const out = execFileSync('pgrep', ['-P', String(this.driver.pid)])
        .toString()
        .trim();
      const pid = Number(out.split('\n')[0]);
      return Number.isFinite(pid) && pid > 0 ? pid : null;
    } catch {
      return null;
    }
  }

  // A page may not close a window it did not open, and the driver's own close ends the
  // session by force: the WebKitGTK window's close button is not reachable from here.
  closeWindow(): Promise<void> {
    return Promise.reject(new Error('closing the WebKitGTK window is not automated'));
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

interface ProtocolMessage {
  id?: number;
  method?: string;
  sessionId?: string;
  result?: Record<string, unknown>;
  error?: { message: string };
}

// The browser window: the host started with "--automation" relays a debugging session on
// its descriptors 3 (what the test sends) and 4 (what it receives), NUL-separated JSON as
// on the browser's own pipe. The test opens its own session on the page's target.
export class BrowserWindowApp implements DesktopApp {
  readonly fenetre = 'navigateur';
  readonly origine = 'https://app.localhost';
  private lastId = 0;
  private readonly waiting = new Map<number, { ok: (m: ProtocolMessage) => void; ko: (e: Error) => void }>();
  private session = '';
  private ended = false;
  private exitStatus: number | null = null;
  private errors = '';

  private constructor(
    private readonly proc: ChildProcess,
    readonly home: string,
  ) {
    const from = proc.stdio[4] as Readable;
    let pending = Buffer.alloc(0);
    from.on('data', (chunk: Buffer) => {
      pending = Buffer.concat([pending, chunk]);
      for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
        const message = JSON.parse(pending.subarray(0, end).toString('utf8')) as ProtocolMessage;
        pending = pending.subarray(end + 1);
        if (message.id === undefined) continue;
        const w = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) w?.ko(new Error(`${message.error.message}`));
        else w?.ok(message);
      }
    });
    proc.stderr?.on('data', (chunk: Buffer) => {
      this.errors += chunk.toString('utf8');
    });
    proc.on('exit', (code) => {
      this.exitStatus = code;
      this.ended = true;
      for (const w of this.waiting.values()) w.ko(new Error('the application has ended'));
      this.waiting.clear();
    });
  }

  /** Starts the host without waiting for its window (`launch` waits for it). */
  static start(display: Display, home: string, options: LaunchOptions): BrowserWindowApp {
    const proc = spawn(options.binary ?? APP_BINARY, ['--automation', '--fenetre=navigateur'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
      env: { ...process.env, ...homeEnv(display, home), ...options.env },
    });
    return new BrowserWindowApp(proc, home);
  }

  static async launch(display: Display, home: string, options: LaunchOptions): Promise<BrowserWindowApp> {
    const app = BrowserWindowApp.start(display, home, options);
    await app.attach();
    return app;
  }

  /** Opens the test's session on the application's page (again, after the browser was replaced). */
  async attach(): Promise<void> {
    let target = '';
    await waitFor(
      async () => {
        const answer = await this.send('Target.getTargets', {}, false).catch(() => ({ targetInfos: [] }));
        const pages = (answer.targetInfos as { type: string; url: string; targetId: string }[]).filter(
          (t) => t.type === 'page' && t.url.startsWith(`${this.origine}/`),
        );
        target = pages[0]?.targetId ?? '';
        return target !== '';
      },
      'the browser window',
      60_000,
    );
    const attached = await this.send('Target.attachToTarget', { targetId: target, flatten: true }, false);
    this.session = attached.sessionId as string;
    try {
      await this.waitForScript('return document.readyState === "complete" && !!window.__MAVELO_HOST__');
    } catch (e) {
      const etat = await this.run('return [location.href, document.readyState, typeof window.__MAVELO_HOST__];').catch(String);
      await this.quit();
      throw new Error(`${String(e)}; page: ${JSON.stringify(etat)}`);
    }
  }

  /** The host's exit status once it has ended, and what it wrote on its error stream. */
  get status(): number | null {
    return this.exitStatus;
  }

  get stderr(): string {
    return this.errors;
  }

  get hasEnded(): boolean {
    return this.ended;
  }

  /** A call on the page's session (`onPage`) or on the browser itself. */
  send(method: string, params: Record<string, unknown>, onPage = true): Promise<Record<string, unknown>> {
    if (this.ended) return Promise.reject(new Error('the application has ended'));
    const id = ++this.lastId;
    const message: ProtocolMessage & { params: unknown } = { id, method, params };
    if (onPage) message.sessionId = this.session;
    return new Promise((ok, ko) => {
      this.waiting.set(id, { ok: (m) => ok(m.result ?? {}), ko });
      (this.proc.stdio[3] as Writable).write(`${JSON.stringify(message)}\0`);
      setTimeout(() => ko(new Error(`no answer to ${method} after 10 s`)), 10_000).unref();
    });
  }

  async url(): Promise<string> {
    return this.run<string>('return location.href;');
  }

  async title(): Promise<string> {
    return this.run<string>('return document.title;');
  }

  async run<T = Json>(body: string, ...args: Json[]): Promise<T> {
    const expression = `(async (args) => { ${body} })(${JSON.stringify(args)})
      .then((v) => ({ ok: true, v }), (e) => ({ ok: false, e: String(e) }))`;
    const answer = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    const details = answer.exceptionDetails as { text?: string } | undefined;
    if (details) throw new Error(details.text ?? 'script failed');
    const out = (answer.result as { value?: { ok: boolean; v: T; e: string } }).value;
    if (!out) throw new Error('no result');
    if (!out.ok) throw new Error(out.e);
    return out.v;
  }

  waitForScript(condition: string, ms = 20_000): Promise<void> {
    return waitForPage(this, condition, ms);
  }

  appPid(): number | null {
    return this.ended ? null : (this.proc.pid ?? null);
  }

  async resize(width: number, height: number): Promise<void> {
    const targets = await this.send('Target.getTargets', {}, false);
    const page = (targets.targetInfos as { type: string; targetId: string }[]).find((t) => t.type === 'page');
    const fenetre = await this.send('Browser.getWindowForTarget', { targetId: page?.targetId }, false);
    await this.send('Browser.setWindowBounds', { windowId: fenetre.windowId, bounds: { width, height } }, false);
  }

  async closeWindow(): Promise<void> {
    const targets = await this.send('Target.getTargets', {}, false);
    const page = (targets.targetInfos as { type: string; targetId: string }[]).find((t) => t.type === 'page');
    if (page) await this.send('Target.closeTarget', { targetId: page.targetId }, false);
    await waitFor(() => this.ended, 'the application to exit', 30_000);
  }

  // Quits as a desktop session does: SIGTERM makes the host close the browser, which
  // writes out the profile, and then the host ends.
  async quit(): Promise<void> {
    if (!this.ended) {
      this.proc.kill('SIGTERM');
      await waitFor(() => this.ended, 'the application to exit', 30_000);
    }
  }
}

// One Xvfb display for the tests of a file, started before them and stopped after.
export function ecranXvfb(ecran?: string): { readonly display: Display } {
  const banc = {} as { display: Display };
  beforeAll(async () => {
    banc.display = await Display.start(ecran);
  });
  afterAll(() => {
    banc.display?.stop();
  });
  return banc;
}
