import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { APP_BINARY, DesktopApp, ecranXvfb, FENETRES } from '../support/desktop';

const banc = ecranXvfb();

describe.each(FENETRES)('the desktop window (%s)', (fenetre) => {
  it('shows the embedded page in a secure context and answers commands', async () => {
    const app = await DesktopApp.launch(banc.display, undefined, { fenetre });
    try {
      await expect.poll(() => banc.display.windowTitles()).toContain('MAVELO Civora Pro');
      await expect.poll(() => app.url()).toBe(`${app.origine}/index.html`);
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

      // A command's own failure reaches the page as its French text.
      const echec = await app.run<string>(`
        try {
          await window.__MAVELO_HOST__.invoke('enregistrer_fichier_local',
            { dossierApp: 'MAVELO', nomFichier: 'a.pdf', contenuBase64: '@@@', ouvrirApres: false });
          return 'resolved';
        } catch (e) { return e; }`);
      expect(echec).toBe('Caractère base64 invalide');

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
      banc.display.screenshot(`fenetre-demarrage-${fenetre}.png`);
    } finally {
      await app.quit();
    }
  });

  it('keeps localStorage and IndexedDB across a clean restart', async () => {
    const first = await DesktopApp.launch(banc.display, undefined, { fenetre });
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

    const second = await DesktopApp.launch(banc.display, home, { fenetre });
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

describe('the browser window', () => {
  it('opens no debugging port and stays one window on a second start', async () => {
    const app = await DesktopApp.launch(banc.display, undefined, { fenetre: 'navigateur' });
    let closed = false;
    try {
      await expect.poll(() => banc.display.windowTitles()).toContain('MAVELO Civora Pro');
      const profil = join(app.home, '.local', 'share', 'com.mavelo.civora', 'navigateur', 'profil');
      const navigateur = spawnSync('pgrep', ['-a', '-f', '--', `--user-data-dir=${profil}`], { encoding: 'utf8' }).stdout;
      expect(navigateur).toContain('--remote-debugging-pipe');
      expect(navigateur).not.toContain('--remote-debugging-port');

      // A second start on the same data brings the running window forward and ends.
      const second = spawnSync(APP_BINARY, ['--fenetre=navigateur'], {
        env: { ...process.env, DISPLAY: banc.display.name, HOME: app.home, XDG_DATA_HOME: join(app.home, '.local', 'share') },
        timeout: 30_000,
      });
      expect(second.status).toBe(0);
      expect(banc.display.windowTitles().filter((t) => t === 'MAVELO Civora Pro')).toHaveLength(1);
      await expect.poll(() => app.run<boolean>('return !!window.__MAVELO_HOST__;')).toBe(true);

      await app.closeWindow();
      closed = true;
    } finally {
      if (!closed) await app.quit();
    }
  });

  it('ends the application when its window is closed', async () => {
    const app = await DesktopApp.launch(banc.display, undefined, { fenetre: 'navigateur' });
    await app.closeWindow();
    expect(app.appPid()).toBeNull();
    await expect.poll(() => banc.display.windowTitles()).not.toContain('MAVELO Civora Pro');
  });
});
