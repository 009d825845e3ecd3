import { describe, expect, it } from 'vitest';
import { DesktopApp, ecranXvfb } from '../support/desktop';

const banc = ecranXvfb();

describe('the desktop window', () => {
  it('shows the embedded page in a secure context and answers commands', async () => {
    const app = await DesktopApp.launch(banc.display);
    try {
      await expect.poll(() => banc.display.windowTitles()).toContain('MAVELO Civora Pro');
      await expect.poll(() => app.url()).toBe('mavelo://app/index.html');
      await expect.poll(() => app.title()).toBe('MAVELO Civora Pro');

      const page = () =>
        app.run<{ secure: boolean; subtle: boolean; font: boolean }>(`
        await document.fonts.ready;
        return { secure: window.isSecureContext, subtle: !!(crypto && crypto.subtle),
                 font: [...document.fonts].some((f) => f.family.includes('Roboto') && f.status === 'loaded') };`);
      await expect.poll(page).toEqual({ secure: true, subtle: true, font: true });

      const refusal = await app.run<string>(`
        try { await window.__MAVELO_HOST__.invoke('commande_inexistante', {}); return 'resolved'; }
        catch (e) { return typeof e === 'string' ? e : 'not a string: ' + e; }`);
      expect(refusal).toContain('commande_inexistante');
      expect(refusal).toContain('not found');

      // The host serves its own files only: a fetch of a missing path gets the page.
      const fallback = await app.run<string>(`
        const r = await fetch('/rejoindre-equipe'); return await r.text();`);
      expect(fallback).toContain('Chargement de MAVELO Civora Pro...');

      const policy = await app.run<string | null>(`
        const r = await fetch('/index.html'); return r.headers.get('content-security-policy');`);
      expect(policy).toContain("default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:");
      expect(policy).toContain('connect-src');

      // In an automated run a print request returns at once instead of opening a dialog.
      const retour = await app.run('window.print(); return "revenu";');
      expect(retour).toBe('revenu');
      banc.display.screenshot('fenetre-demarrage.png');
    } finally {
      await app.quit();
    }
  });

  it('keeps localStorage and IndexedDB across a clean restart', async () => {
    const first = await DesktopApp.launch(banc.display);
    const home = first.home;
    try {
      await first.run(`
        localStorage.setItem('mavelo-test-persistance', 'conservé');
        await new Promise((resolve, reject) => {
          const open = indexedDB.open('mavelo-test', 1);
          open.onupgradeneeded = () => open.result.createObjectStore('s');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const tx = open.result.transaction('s', 'readwrite');
            tx.objectStore('s').put('valeur durable', 'cle');
            tx.oncomplete = () => { open.result.close(); resolve(true); };
            tx.onerror = () => reject(tx.error);
          };
        });
        return true;`);
    } finally {
      await first.quit();
    }

    const second = await DesktopApp.launch(banc.display, home);
    try {
      const stored = await second.run<{ local: string | null; idb: string | null }>(`
        const idb = await new Promise((resolve, reject) => {
          const open = indexedDB.open('mavelo-test', 1);
          open.onupgradeneeded = () => open.result.createObjectStore('s');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const req = open.result.transaction('s').objectStore('s').get('cle');
            req.onsuccess = () => { open.result.close(); resolve(req.result ?? null); };
            req.onerror = () => reject(req.error);
          };
        });
        return { local: localStorage.getItem('mavelo-test-persistance'), idb };`);
      expect(stored).toEqual({ local: 'conservé', idb: 'valeur durable' });
    } finally {
      await second.quit();
    }
  });
});
