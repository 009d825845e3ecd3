import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, newPage, screenshot, bancChromium } from '../support/chromium';
import { initialiserAppareil, surTableauDeBord } from './parcours';
import { violationsGraves } from './axe';

const banc = bancChromium();

// Back in the web view's history, then waits until the page has handled that popstate (the
// application turns it into its own back and pushes a fresh guard entry).
type Compteur = { popstatesTraites?: number };
const retourNavigateur = async (page: Page) => {
  const avant = await page.evaluate(() => {
    const w = window as unknown as Compteur;
    if (w.popstatesTraites === undefined) {
      w.popstatesTraites = 0;
      window.addEventListener('popstate', () => (w.popstatesTraites = (w.popstatesTraites ?? 0) + 1));
    }
    return w.popstatesTraites;
  });
  await page.goBack();
  await page.waitForFunction((n) => ((window as unknown as Compteur).popstatesTraites ?? 0) > n, avant);
};
const titreModule = (page: Page, nom: string) => page.getByRole('heading', { name: nom, exact: true });

describe('shell navigation', () => {
  it('keeps the web view history inside the application and walks back through screens (desktop)', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page);
    const origine = page.url();

    // Back on the dashboard with nothing behind stays on the dashboard.
    await retourNavigateur(page);
    await retourNavigateur(page);
    await expect.poll(() => page.url()).toBe(origine);
    await expect.poll(() => surTableauDeBord(page)).toBe(true);

    const laterale = page.getByRole('navigation', { name: 'Navigation latérale' });
    await laterale.getByRole('button', { name: 'Gouvernance, Zones & Attestations' }).click();
    await titreModule(page, 'Gouvernance, Zones & Attestations').waitFor();
    // The same module again does not grow the history.
    await laterale.getByRole('button', { name: 'Gouvernance, Zones & Attestations' }).click();
    await laterale.getByRole('button', { name: 'Doléances Citoyennes & Liaison Mairie' }).click();
    await titreModule(page, 'Doléances Citoyennes & Liaison Mairie').waitFor();
    await screenshot(page, 'shell-module-bureau');

    await retourNavigateur(page);
    await titreModule(page, 'Gouvernance, Zones & Attestations').waitFor();
    await retourNavigateur(page);
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await retourNavigateur(page);
    await expect.poll(() => surTableauDeBord(page)).toBe(true);
    await expect.poll(() => page.url()).toBe(origine);

    // The theme button flips the theme and remembers it.
    await page.getByRole('button', { name: 'Changer de thème' }).click();
    await expect.poll(() => page.getAttribute('html', 'data-theme')).toBe('sombre');
    await expect.poll(() => page.evaluate(() => localStorage.getItem('mavelo-theme'))).toBe('sombre');
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await expect.poll(() => page.getAttribute('html', 'data-theme')).toBe('sombre');
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('asks before leaving a form with unsaved input (desktop)', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page);
    const laterale = page.getByRole('navigation', { name: 'Navigation latérale' });
    await laterale.getByRole('button', { name: 'Gouvernance, Zones & Attestations' }).click();
    await page.getByRole('button', { name: 'Ajouter Acte ou fiche de zone' }).first().click();
    const champ = page.locator('main input[type="text"], main textarea').first();
    await champ.waitFor();
    await champ.fill('Texte non enregistré');
    await laterale.getByRole('button', { name: 'Accueil' }).click();
    const garde = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    await garde.waitFor();
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await garde.getByRole('button', { name: 'Continuer la saisie' }).click();
    await expect.poll(() => garde.count()).toBe(0);
    await expect.poll(() => champ.inputValue()).toBe('Texte non enregistré');
    await laterale.getByRole('button', { name: 'Accueil' }).click();
    await garde.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();

    // Practising a half-filled new form switches to training mode without asking.
    await laterale.getByRole('button', { name: 'Gouvernance, Zones & Attestations' }).click();
    await page.getByRole('button', { name: 'Ajouter Acte ou fiche de zone' }).first().click();
    await champ.fill('Brouillon gardé');
    await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
    // The guard would open in the same step as the switch, so it would show by now.
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    await expect.poll(() => garde.count()).toBe(0);
    await context.close();
  });

  it('offers the drawers and the bottom bar on a phone; back closes a drawer first', async () => {
    const { context, page } = await newPage(banc.browser, PHONE);
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page);
    await page.getByRole('button', { name: 'Menu principal' }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Changer de thème' }).count()).toBe(0);

    await page.getByRole('button', { name: 'Menu principal' }).click();
    const tiroir = page.getByRole('navigation', { name: 'Modules' });
    await tiroir.waitFor();
    for (const texte of ['Navigation', 'Modules métier', 'Session & Affichage', 'Mode sombre', 'Verrouiller la session']) {
      await expect.poll(() => tiroir.getByText(texte, { exact: true }).count(), { message: texte }).toBeGreaterThan(0);
    }
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await screenshot(page, 'shell-tiroir-modules-telephone');
    await retourNavigateur(page);
    await expect.poll(() => tiroir.count()).toBe(0);
    await expect.poll(() => surTableauDeBord(page)).toBe(true);

    const bas = page.getByRole('navigation', { name: 'Navigation principale' });
    await bas.getByRole('button', { name: 'Plus' }).click();
    const plus = page.getByRole('navigation', { name: 'Plus' });
    await plus.getByRole('button', { name: 'Hygiène Publique, Eau & Salubrité' }).click();
    await titreModule(page, 'Hygiène Publique, Eau & Salubrité').waitFor();
    await bas.getByRole('button', { name: 'Délégation' }).click();
    await page.getByRole('heading', { name: 'Gouvernance, Zones & Attestations', exact: true }).waitFor();
    await screenshot(page, 'shell-module-telephone');
    await retourNavigateur(page);
    await titreModule(page, 'Hygiène Publique, Eau & Salubrité').waitFor();

    // The theme entry of the drawer switches to dark and closes the drawer.
    await bas.getByRole('button', { name: 'Plus' }).click();
    await plus.getByRole('button', { name: 'Mode sombre' }).click();
    await expect.poll(() => plus.count()).toBe(0);
    await expect.poll(() => page.getAttribute('html', 'data-theme')).toBe('sombre');
    await screenshot(page, 'shell-module-sombre-telephone');
    await context.close();
  });

  it('starts in collaborator mode when the owner device answers on the join path, never blocking on failures', async () => {
    const { context, page } = await newPage(banc.browser, PHONE);
    await page.route('**/api/wifi/info', (r) =>
      r.fulfill({
        status: 200,
        contentType: 'application/json',
        body: JSON.stringify({ mode_principal: true, structure_nom: 'Comité Moungali' }),
      }),
    );
    await page.goto(`${banc.server.url}/rejoindre-equipe?invite=042917`);
    await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    await page.getByText('MAVELO Civora Pro · Comité Moungali').waitFor();
    await expect.poll(() => page.evaluate(() => history.state)).toBeNull();

    // An unreachable server on the plain address leaves the owner's device as it is.
    const autre = await context.newPage();
    await autre.route('**/api/wifi/info', (r) => r.abort('connectionrefused'));
    await autre.goto(`${banc.server.url}/`);
    await autre.getByText("Initialisation de l'appareil maître").waitFor();
    await context.close();
  });
});
