import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Display, DesktopApp } from '../support/desktop';

let display: Display;

beforeAll(async () => {
  display = await Display.start();
});

afterAll(() => {
  display?.stop();
});

const AIDES = `
  const bouton = (texte, racine = document) => [...racine.querySelectorAll('button')].find((b) => b.textContent.trim() === texte);
  const champ = (libelle) => {
    const l = [...document.querySelectorAll('label')].find((x) => x.textContent.trim() === libelle);
    return l ? document.getElementById(l.htmlFor) : null;
  };
  const saisir = (libelle, valeur) => {
    const c = champ(libelle);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(c, valeur);
    c.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const texte = () => document.body.innerText;
  const visionneuse = () => document.querySelector('[role="dialog"][aria-label^="Visualiseur PDF A4"]');
`;

async function attendre(app: DesktopApp, condition: string, ms = 30_000): Promise<void> {
  await app.waitForScript(`${AIDES} return (${condition});`, ms);
}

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

describe('documents in the desktop window', () => {
  it('"Enregistrer PDF" from a record sheet writes a valid PDF under Documents', async () => {
    const app = await DesktopApp.launch(display);
    try {
      await attendre(app, `!!champ('Identifiant du Propriétaire *')`);
      await app.run(`${AIDES}
        saisir('Code PIN personnel (6 chiffres) *', '246813');
        bouton('Configurer ma structure').click();`);
      await attendre(app, `!!champ('Nom de votre structure')`);
      await app.run(`${AIDES}
        saisir('Nom de votre structure', 'Comité de quartier Poto-Poto');
        bouton('Créer le compte et démarrer').click();`);
      await attendre(app, `!!bouton('Charger des exemples (5 modules)')`);
      await app.run(`${AIDES} bouton('Charger des exemples (5 modules)').click();`);
      await attendre(app, `document.querySelector('.mavelo-compteur[data-module="module1"]')?.textContent === '3'`);
      await app.run(`document.querySelector('.mavelo-compteur[data-module="module1"]').click();`);
      await attendre(app, `!!bouton('Ouvrir')`);
      await app.run(`${AIDES} bouton('Ouvrir').click();`);
      await attendre(app, `!!bouton('Aperçu & PDF A4')`);
      await app.run(`${AIDES} bouton('Aperçu & PDF A4').click();`);
      await attendre(app, `!!visionneuse()`);
      display.screenshot('desktop-documents-visionneuse.png');
      await app.run(`${AIDES} bouton('Enregistrer PDF', visionneuse()).click();`);
      await attendre(app, `/Fichier enregistré dans : .*\\(Portrait \\(A4 vertical\\)\\)/.test(visionneuse().innerText)`, 60_000);

      const pdfs = fichiers(join(app.home, 'Documents')).filter((f) => /module1-portrait-\d{13}\.pdf$/.test(f));
      expect(pdfs).toHaveLength(1);
      const statut = await app.run<string>(`${AIDES} return visionneuse().querySelector('[role="status"]').textContent;`);
      expect(statut).toBe(`Fichier enregistré dans : ${pdfs[0]} (Portrait (A4 vertical))`);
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
