import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DesktopApp, ecranXvfb, FENETRES } from '../support/desktop';
import { AIDES, attendre, initialiserAvecExemples } from './parcours';

const banc = ecranXvfb();

/** Every file under a folder, as paths. */
function fichiers(dossier: string): string[] {
  try {
    return readdirSync(dossier, { withFileTypes: true, recursive: true })
      .filter((e) => e.isFile())
      .map((e) => join(e.parentPath, e.name));
  } catch {
    return [];
  }
}

describe.each(FENETRES)('documents in the desktop window (%s)', (fenetre) => {
  it('"Enregistrer PDF" from a record sheet writes a valid PDF under Documents', async () => {
    const app = await DesktopApp.launch(banc.display, undefined, { fenetre });
    try {
      await initialiserAvecExemples(app, '246813', 'Comité de quartier Poto-Poto');
      await attendre(app, `document.querySelector('.mavelo-compteur[data-module="module1"]')?.textContent === '3'`);
      await app.run(`document.querySelector('.mavelo-compteur[data-module="module1"]').click();`);
      await attendre(app, `!!bouton('Ouvrir')`);
      await app.run(`${AIDES} bouton('Ouvrir').click();`);
      await attendre(app, `!!bouton('Aperçu & PDF A4')`);
      await app.run(`${AIDES} bouton('Aperçu & PDF A4').click();`);
      await attendre(app, `!!visionneuse()`);
      banc.display.screenshot(`desktop-documents-visionneuse-${fenetre}.png`);
      await app.run(`${AIDES} bouton('Enregistrer PDF', visionneuse()).click();`);
      await attendre(app, `/Fichier enregistré dans : .*\\(Portrait \\(A4 vertical\\)\\)/.test(visionneuse().innerText)`, 60_000);

      const enregistres = () =>
        fichiers(join(app.home, 'Documents')).filter((f) => /fiche-delegation-portrait-\d{4}-\d{2}-\d{2}\.pdf$/.test(f));
      await expect.poll(enregistres).toHaveLength(1);
      const pdfs = enregistres();
      const statut = () => app.run<string>(`${AIDES} return visionneuse().querySelector('[role="status"]').textContent;`);
      await expect.poll(statut).toBe(`Fichier enregistré dans : ${pdfs[0]} (Portrait (A4 vertical))`);
      const octets = readFileSync(pdfs[0]);
      expect(octets.subarray(0, 5).toString()).toBe('%PDF-');
      expect(octets.subarray(-6).toString()).toMatch(/%%EOF\s*$/);
      try {
        const info = execFileSync('pdfinfo', [pdfs[0]], { encoding: 'utf8' });
        expect(info).toMatch(/Page size:\s+595\.28 x 841\.89 pts/);
      } catch (e) {
        if ((e as NodeJS.ErrnoException).code !== 'ENOENT') throw e;
        console.warn('pdfinfo absent: the saved PDF is checked by its header and trailer only.');
      }
    } finally {
      await app.quit();
    }
  });
});
