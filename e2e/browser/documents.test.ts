import { describe, expect, it } from 'vitest';
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, newPage, screenshot, bancChromium } from '../support/chromium';
import { moduleParId } from '../../ui/core/catalogue';
import { structureParDefaut } from '../../ui/core/structure';
import { composerDocument } from '../../ui/documents/composer';
import { construireHtmlImpression } from '../../ui/documents/pageImpression';
import { ouvrirConnecte } from './module-session';
import { initialiserAppareil } from './parcours';

const m1 = moduleParId('module1')!;

const banc = bancChromium();

async function exemplesModule1(page: Page): Promise<void> {
  await page.getByRole('button', { name: /Charger des exemples/ }).click();
  await page.locator('.mavelo-compteur[data-module="module1"]', { hasText: '3' }).waitFor();
  await page.locator('.mavelo-compteur[data-module="module1"]').click();
  // The screen's first drawing shows its loading state: wait for it, then for the list.
  await page.getByRole('heading', { name: m1.nom }).waitFor();
  await page.locator('.mavelo-etat-liste', { hasText: 'Chargement' }).waitFor({ state: 'detached' });
}

const visionneuse = (page: Page, titre: string) => page.getByRole('dialog', { name: `Visualiseur PDF A4 : ${titre}` });

describe('documents in the browser', () => {
  it('previews a record sheet and saves its PDF, loading the PDF builder only then', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const demandes: string[] = [];
    page.on('request', (r) => demandes.push(r.url()));
    await exemplesModule1(page);
    await page.locator('.mavelo-tableau tbody tr').first().getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByRole('button', { name: 'Aperçu & PDF A4' }).click();
    const v = visionneuse(page, m1.objetCentral);
    await v.waitFor();
    await v.getByText('Page 1 sur 1', { exact: true }).waitFor();
    await expect.poll(() => v.locator('.mavelo-a4-feuille-titre').textContent()).toBe(m1.objetCentral.toLocaleUpperCase('fr-FR'));
    await v.locator('.mavelo-a4-feuille-signature', { hasText: 'Signature et cachet' }).waitFor();
    await screenshot(page, 'documents-fiche-bureau');
    expect(demandes.some((u) => /pdfmake|Roboto-Medium/.test(u))).toBe(false);

    // A double click saves one file: the second press comes while the first is being written.
    const telechargements: unknown[] = [];
    page.on('download', (d) => telechargements.push(d));
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      v.getByRole('button', { name: 'Enregistrer PDF' }).dblclick(),
    ]);
    expect(telechargement.suggestedFilename()).toMatch(/^fiche-delegation-portrait-\d{4}-\d{2}-\d{2}\.pdf$/);
    const octets = await readFile((await telechargement.path())!);
    expect(octets.subarray(0, 5).toString()).toBe('%PDF-');
    await v
      .getByRole('status')
      .filter({ hasText: /téléchargé\. \(Portrait \(A4 vertical\)\)$/ })
      .waitFor();
    const [second] = await Promise.all([page.waitForEvent('download'), v.getByRole('button', { name: 'Enregistrer PDF' }).click()]);
    await expect.poll(() => telechargements.length).toBe(2);
    // The same day's second file never takes the first one's name.
    expect(second.suggestedFilename()).toBe(telechargement.suggestedFilename().replace(/\.pdf$/, '-2.pdf'));
    await expect.poll(() => demandes.some((u) => u.endsWith('/fonts/Roboto-MediumItalic.ttf'))).toBe(true);

    // Landscape is remembered for record sheets only.
    await v.getByRole('button', { name: 'Paysage' }).click();
    await v.locator('.mavelo-a4-feuille.paysage').waitFor();
    const memoire = () => page.evaluate(() => JSON.parse(localStorage.getItem('mavelo-doc-orientation-v1') ?? 'null'));
    await expect.poll(memoire).toEqual({ fiche: 'landscape', liste: 'landscape', vierge: 'landscape' });
    await page.keyboard.press('Escape');
    await v.waitFor({ state: 'detached' });
    // The sheet's own selector follows the choice made in the viewer.
    const choisie = page
      .getByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' })
      .locator('[aria-checked="true"]');
    await expect.poll(() => choisie.first().textContent()).toBe('Paysage');
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('pages a list, zooms and closes on the shell back', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await exemplesModule1(page);
    await page.getByRole('button', { name: /Outils/ }).click();
    await page.getByRole('button', { name: 'PDF / Imprimer la liste' }).click();
    const v = visionneuse(page, `État — ${m1.nom}`);
    await v.waitFor();
    await expect.poll(() => v.locator('.mavelo-a4-feuille-table thead th').count()).toBe(9);
    await v.locator('.mavelo-a4-feuille-table tfoot', { hasText: 'TOTAL (3)' }).waitFor();
    await v.getByRole('button', { name: 'Page', exact: true }).click();
    await v.getByRole('button', { name: 'Zoom avant' }).click();
    const zoom = async () => Number((await v.locator('.indicateur').first().textContent())?.replace(/\D/g, ''));
    await expect.poll(zoom).toBeGreaterThan(12);
    await page.evaluate(() => window.dispatchEvent(new Event('mavelo-back')));
    await v.waitFor({ state: 'detached' });
    await page.getByRole('heading', { name: m1.nom }).waitFor();
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('fits the sheet to a phone screen', async () => {
    const { context, page } = await ouvrirConnecte(banc.browser, banc.server.url, PHONE);
    await exemplesModule1(page);
    await page.getByRole('button', { name: 'PDF', exact: true }).click();
    const v = visionneuse(page, `État — ${m1.nom}`);
    await v.waitFor();
    const largeur = () => v.locator('.mavelo-visionneuse-cadre').evaluate((e) => e.getBoundingClientRect().width);
    await expect.poll(largeur).toBeLessThanOrEqual(PHONE.width);
    await screenshot(page, 'documents-liste-telephone');
    await context.close();
  });

  it('lists, checks and previews the audit journal', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await exemplesModule1(page);
    await page.locator('.mavelo-shell').getByRole('button', { name: 'Audit', exact: true }).first().click();
    await page.getByRole('heading', { name: "Journal d'audit SHA-256", level: 1 }).waitFor();
    await page.locator('.mavelo-journal-table tbody tr').first().waitFor();
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText(/^Chaîne SHA-256 intacte \(\d+ entrées\)\.$/).waitFor();
    await page.getByRole('button', { name: 'Aperçu & PDF A4' }).click();
    const v = visionneuse(page, "Journal d'audit chaîné SHA-256");
    await v.locator('.mavelo-a4-feuille.paysage').waitFor();
    await v.locator('.mavelo-a4-feuille-sous-titre', { hasText: 'Chaîne SHA-256 intacte' }).waitFor();
    await screenshot(page, 'documents-journal-bureau');
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('prints the totals row in its own colour after an odd or an even number of rows', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    const fond = (selecteur: string) =>
      page
        .locator(selecteur)
        .first()
        .evaluate((e) => getComputedStyle(e).backgroundColor);
    for (const n of [1, 2, 3]) {
      const fiches = Array.from({ length: n }, (_v, i) => ({ ...m1.exemples[i % m1.exemples.length], id: `f${i}` }));
      const d = composerDocument({
        module: m1,
        fiches,
        titre: 'Totaux',
        orientation: 'landscape',
        genre: 'liste',
        structure: structureParDefaut(),
      });
      await page.setContent(construireHtmlImpression(d, '01/02/2026'));
      await expect.poll(() => fond('tr.tot td'), { message: `${n} ligne(s)` }).toBe('rgb(228, 231, 236)');
      if (n > 1) await expect.poll(() => fond('tbody tr:nth-child(2) td')).toBe('rgb(248, 250, 252)');
    }
    await context.close();
  });

  it('closes the viewer when the session locks, by hand or after inactivity, and unlocking does not bring it back', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    await page.clock.install();
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page);
    await exemplesModule1(page);
    const titre = `État — ${m1.nom}`;
    const ouvrirListe = async () => {
      await page.getByRole('button', { name: /Outils/ }).click();
      await page.getByRole('button', { name: 'PDF / Imprimer la liste' }).click();
      await visionneuse(page, titre).locator('.mavelo-a4-feuille-table tfoot', { hasText: 'TOTAL (3)' }).waitFor();
    };
    const deverrouiller = async () => {
      await page.getByLabel('Code PIN (6 chiffres) *').fill('246813');
      await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
      await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    };
    const documentParti = async () => {
      await visionneuse(page, titre).waitFor({ state: 'detached' });
      await page.locator('.mavelo-visionneuse-hote').waitFor({ state: 'detached' });
      await page.getByText('TOTAL (3)').waitFor({ state: 'detached' });
    };

    // By hand: the padlock lies under the viewer's backdrop, so the click is sent to it directly.
    await ouvrirListe();
    await page.locator('button[aria-label="Verrouiller la session"]').dispatchEvent('click');
    await page.getByText('Session verrouillée manuellement.').waitFor();
    await documentParti();
    await screenshot(page, 'documents-verrou-manuel');
    await deverrouiller();
    await documentParti();

    // After 15 minutes without a key or pointer press.
    await page.locator('.mavelo-compteur[data-module="module1"]').click();
    await ouvrirListe();
    await page.clock.fastForward('15:30');
    await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
    await documentParti();
    await deverrouiller();
    await documentParti();
    await context.close();
  });

  it('does not show a report still being prepared when the session locks', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await exemplesModule1(page);
    await page.getByRole('button', { name: 'Accueil', exact: true }).first().click();
    const rapport = page.getByRole('button', { name: 'Rapport PDF / Imprimer la synthèse' });
    await rapport.waitFor();
    const codeVisionneuse = page.waitForResponse((r) => /\/visionneuseShell-[^/]+\.js$/.test(r.url()));
    // The report reads the records, then loads the viewer: the lock comes in between.
    await rapport.evaluate((bouton) => {
      (bouton as HTMLButtonElement).click();
      document.querySelector<HTMLButtonElement>('button[aria-label="Verrouiller la session"]')?.click();
    });
    await page.getByText('Session verrouillée manuellement.').waitFor();
    await codeVisionneuse;
    // Once the viewer's code has run, two frames later, nothing of the report is on the page.
    await page.evaluate(() => new Promise((fin) => requestAnimationFrame(() => requestAnimationFrame(fin))));
    await expect.poll(() => page.locator('[data-mavelo-visionneuse]').count()).toBe(0);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
