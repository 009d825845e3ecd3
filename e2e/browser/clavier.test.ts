// Keyboard and focus on the owner's device, and an edit a lock interrupts: every dialog takes
// the focus, keeps Tab inside, closes on Escape and gives the focus back to its opener.
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { PHONE, newPage, screenshot, bancChromium } from '../support/chromium';
import { moduleParId } from '../../ui/core/catalogue';
import { ouvrirConnecte } from './module-session';
import { initialiserAppareil, taperPinAuClavier } from './parcours';

const banc = bancChromium();
const LAPTOP = { width: 1366, height: 768 };
const m1 = moduleParId('module1')!;

async function ouvrirModule1(page: Page): Promise<void> {
  // The side bar names modules in full; the phone's bottom bar by their short name.
  const large = page.locator('.mavelo-shell').getByRole('button', { name: m1.nom, exact: true });
  await (
    (await large.count()) > 0
      ? large
      : page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: m1.nomCourt })
  )
    .first()
    .click();
  await page.getByRole('heading', { name: m1.nom }).waitFor();
  await page.locator('.mavelo-etat-liste', { hasText: 'Chargement' }).waitFor({ state: 'detached' });
}

async function chargerExemples(page: Page): Promise<void> {
  await page.getByRole('button', { name: /Charger des exemples/ }).click();
  await page.locator('.mavelo-compteur[data-module="module1"]', { hasText: '3' }).waitFor();
}

const focusDans = (zone: Locator) => zone.evaluate((el) => el.contains(document.activeElement));
const idActif = (page: Page) => page.evaluate(() => document.activeElement?.id ?? '');

/** Presses Tab (or Shift+Tab) more times than the dialog has controls: the focus never leaves it. */
async function tabResteDedans(page: Page, dialogue: Locator): Promise<void> {
  const n = (await dialogue.locator('button, input, select, textarea, a[href]').count()) + 2;
  for (const touche of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i < n; i++) {
      await page.keyboard.press(touche);
      await expect.poll(() => focusDans(dialogue), { message: `${touche} ${i}` }).toBe(true);
    }
  }
}

describe.each([
  ['telephone', PHONE],
  ['portable', LAPTOP],
])('focus on the module screen (%s)', (nom, viewport) => {
  it('focuses the first field of a new form, and keeps the delete confirmation and row sheet in charge of the keyboard', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, viewport);
    await chargerExemples(page);
    await ouvrirModule1(page);

    await page.getByRole('button', { name: `Ajouter ${m1.objetCentral}` }).click();
    const premier = m1.champs.find((c) => !c.calcule)!;
    await expect.poll(() => idActif(page)).toBe(`champ-${premier.cle}`);
    await page.getByRole('button', { name: 'Annuler' }).last().click();
    await page.getByRole('heading', { name: m1.nom }).waitFor();

    // The delete confirmation, opened from a selection (wide) or a row's action sheet (phone).
    let ouvreur: Locator;
    if (nom === 'telephone') {
      ouvreur = page.locator('.mavelo-tableau tbody tr').first().getByRole('button', { name: 'Actions' });
      await ouvreur.click();
      const feuille = page.getByRole('dialog', { name: /^Actions — / });
      await expect.poll(() => focusDans(feuille)).toBe(true);
      await tabResteDedans(page, feuille);
      await page.keyboard.press('Escape');
      await feuille.waitFor({ state: 'detached' });
      await expect.poll(() => ouvreur.evaluate((b) => b === document.activeElement)).toBe(true);
      await ouvreur.click();
      await page
        .getByRole('dialog', { name: /^Actions — / })
        .getByRole('button', { name: 'Supprimer' })
        .click();
    } else {
      await page.locator('.mavelo-tableau tbody tr').first().getByRole('checkbox').check();
      ouvreur = page.getByRole('button', { name: 'Supprimer (1)' });
      await ouvreur.click();
    }
    const confirmation = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    await confirmation.waitFor();
    await expect.poll(() => focusDans(confirmation)).toBe(true);
    await screenshot(page, `suppression-focus-${nom}`);
    await tabResteDedans(page, confirmation);
    await page.keyboard.press('Escape');
    await confirmation.waitFor({ state: 'detached' });
    await expect.poll(() => ouvreur.evaluate((b) => b === document.activeElement)).toBe(true);
    await expect.poll(() => page.locator('.mavelo-tableau tbody tr').count()).toBe(3);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});

describe('an edit interrupted by the lock', () => {
  it('focuses the PIN after a lock, keeps the typed edit as a draft of its record and applies it only when taken up', async () => {
    const { context, page } = await newPage(banc.browser, LAPTOP);
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page, '246813');
    await chargerExemples(page);
    await ouvrirModule1(page);

    const rangee = page.locator('.mavelo-tableau tbody tr').first();
    // The row's box is named after the record's number.
    const numero = (await rangee.getByRole('checkbox').getAttribute('aria-label'))!.replace(/^Sélectionner /, '');
    await rangee.getByRole('button', { name: 'Modifier' }).click();
    const champ = page.locator('#champ-nom_administre');
    await champ.fill('Nom tapé avant le verrou');

    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByText('Session verrouillée manuellement.').waitFor();
    await expect.poll(() => idActif(page)).toBe('mavelo-connexion-pin');
    await taperPinAuClavier(page, '246813');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.locator('.mavelo-shell').waitFor();

    await ouvrirModule1(page);
    const offre = page.locator('.mavelo-edition-gardee');
    await offre.getByText(`Une modification non enregistrée de la fiche ${numero} (${m1.objetCentral}) a été conservée.`).waitFor();
    // Nothing applied behind the person's back, and no second edit of that record over the kept one.
    await expect.poll(() => page.locator('.mavelo-tableau tbody').textContent()).not.toContain('Nom tapé avant le verrou');
    await page.locator('.mavelo-tableau tbody tr', { hasText: numero }).getByRole('button', { name: 'Modifier' }).click();
    await page.locator('.mavelo-message', { hasText: 'reprenez-la ou abandonnez-la depuis la liste' }).waitFor();
    await screenshot(page, 'edition-gardee-portable');

    await offre.getByRole('button', { name: 'Reprendre la modification' }).click();
    await expect.poll(() => champ.inputValue()).toBe('Nom tapé avant le verrou');
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    await page.locator('.mavelo-tableau tbody tr', { hasText: 'Nom tapé avant le verrou' }).waitFor();
    await expect.poll(() => offre.count()).toBe(0);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
