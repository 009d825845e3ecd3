import { describe, expect, it } from 'vitest';
import { DESKTOP, PHONE, newPage, screenshot, bancChromium } from '../support/chromium';

const banc = bancChromium();

describe('the built page in Chromium', () => {
  it.each([
    ['phone', PHONE],
    ['desktop', DESKTOP],
  ])('starts in French with the Roboto faces (%s)', async (name, viewport) => {
    const { context, page } = await newPage(banc.browser, viewport);
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${banc.server.url}/`);
    await page.waitForLoadState('networkidle');
    await expect.poll(() => page.getAttribute('html', 'lang')).toBe('fr');
    await expect.poll(() => page.evaluate(() => getComputedStyle(document.body).fontFamily)).toContain('Roboto');
    // The page's own Roboto faces (WOFF2 copies under /assets/) are the ones in use once loaded.
    await page.waitForFunction(() => [...document.fonts].some((f) => f.family.includes('Roboto') && f.status === 'loaded'), undefined, {
      timeout: 30_000,
    });
    const icon = await page.request.get(`${banc.server.url}/icones/accueil.svg`);
    expect(icon.headers()['content-type']).toBe('image/svg+xml');
    await screenshot(page, `demarrage-${name}`);
    expect(errors).toEqual([]);
    await context.close();
  });
});
