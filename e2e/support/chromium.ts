// Debian's Chromium driven by playwright-core, headless and offline. Each launch gets
// a fresh temporary profile from playwright itself.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { startStaticServer, type StaticServer } from './static-server';

export const CHROMIUM_PATH = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
export const ARTIFACTS = join(process.cwd(), 'e2e', 'artifacts');

// MAVELO_E2E_CPU_SLOWDOWN=4 runs each page as on a CPU four times slower (a cheap phone, or
// a busy machine): steps that read before the page is ready then fail much more often.
const LENTEUR_CPU = Number(process.env.MAVELO_E2E_CPU_SLOWDOWN ?? 1);

export const PHONE = { width: 360, height: 740 };
export const DESKTOP = { width: 1200, height: 800 };

/** `args`: more command-line switches (host resolver rules for a LAN address, for example). */
export async function launchChromium(args: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...args,
    ],
  });
}

export async function newPage(
  browser: Browser,
  viewport: { width: number; height: number },
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ viewport, locale: 'fr-FR' });
  const page = await context.newPage();
  if (LENTEUR_CPU > 1) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: LENTEUR_CPU });
  }
  return { context, page };
}

export async function screenshot(page: Page, name: string): Promise<void> {
  mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: join(ARTIFACTS, `${name}.png`), fullPage: false });
}

export interface BancChromium {
  readonly server: StaticServer;
  readonly browser: Browser;
}

// One static server over a UI build and one Chromium for the tests of a file, started
// before them and closed after. MAVELO_DIST points at another build than dist/.
export function bancChromium(dist = process.env.MAVELO_DIST ?? join(process.cwd(), 'dist')): BancChromium {
  const banc = {} as { server: StaticServer; browser: Browser };
  beforeAll(async () => {
    banc.server = await startStaticServer(dist);
    banc.browser = await launchChromium();
  });
  afterAll(async () => {
    await banc.browser?.close();
    await banc.server?.close();
  });
  return banc;
}
