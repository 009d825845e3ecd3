import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DesktopApp, ecranXvfb } from '../support/desktop';
import { AIDES, attendre, initialiserAvecExemples } from './parcours';

const banc = ecranXvfb();

/** The CSV files saved under the home's Documents folder. */
function csvEnregistres(home: string): string[] {
  try {
    return readdirSync(join(home, 'Documents'), { withFileTypes: true, recursive: true })
      .filter((e) => e.isFile() && /^registre-delegation-\d{4}-\d{2}-\d{2}\.csv$/.test(e.name))
      .map((e) => join(e.parentPath, e.name));
  } catch {
    return [];
  }
}

describe('CSV in the desktop window', () => {
  it('"CSV" writes the listed records under Documents and says where', async () => {
    const app = await DesktopApp.launch(banc.display);
    try {
      await initialiserAvecExemples(app, '246813', 'Comité de quartier Poto-Poto');
      await attendre(app, `document.querySelector('.mavelo-compteur[data-module="module1"]')?.textContent === '3'`);
      await app.run(`document.querySelector('.mavelo-compteur[data-module="module1"]').click();`);
      await attendre(app, `!!bouton('Ouvrir')`);
      await app.run(`${AIDES} [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Outils')).click();`);
      await attendre(app, `!!bouton('CSV') && !bouton('CSV').disabled`);
      await app.run(`${AIDES} bouton('CSV').click();`);
      await attendre(
        app,
        `/^3 ligne\\(s\\) CSV exportée\\(s\\)\\. Fichier enregistré dans : /.test(document.querySelector('.mavelo-message')?.textContent ?? '')`,
        60_000,
      );

      await expect.poll(() => csvEnregistres(app.home)).toHaveLength(1);
      const chemin = csvEnregistres(app.home)[0];
      const message = () => app.run<string>(`return document.querySelector('.mavelo-message span').textContent;`);
      await expect.poll(message).toBe(`3 ligne(s) CSV exportée(s). Fichier enregistré dans : ${chemin}`);
      const octets = readFileSync(chemin);
      expect([...octets.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
      const lignes = octets.subarray(3).toString('utf8').split('\r\n');
      expect(lignes).toHaveLength(4);
      expect(lignes[0].startsWith('N° registre / acte;Date d')).toBe(true);
    } finally {
      await app.quit();
    }
  });
});
