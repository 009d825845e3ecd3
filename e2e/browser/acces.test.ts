import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, newPage, screenshot, bancChromium } from '../support/chromium';
import { MESSAGES_ACCES } from '../../ui/security/compte';
import { violationsGraves } from './axe';
import { initialiserAppareil, surTableauDeBord, taperPinAuClavier } from './parcours';

const banc = bancChromium();

async function basculerTheme(page: Page, theme: 'clair' | 'sombre'): Promise<void> {
  await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), theme);
}

/** axe-core in both themes, keeping a screenshot of each. */
async function verifierAccessibilite(page: Page, nom: string, fichier: string): Promise<void> {
  for (const theme of ['clair', 'sombre'] as const) {
    await basculerTheme(page, theme);
    await expect.poll(() => violationsGraves(page), { message: `${nom} (${theme})` }).toEqual([]);
    await screenshot(page, `${fichier}-${theme}`);
  }
  await basculerTheme(page, 'clair');
}

const PIN_SAISI = '#mavelo-connexion-pin';

describe.each([
  ['telephone', PHONE],
  ['bureau', DESKTOP],
])('owner device from first start (%s)', (nom, viewport) => {
  it('sets up, loads the samples, locks, unlocks and keeps the session across a reload', async () => {
    const { context, page } = await newPage(banc.browser, viewport);
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(`${banc.server.url}/`);

    // Set-up, step 1 then step 2 and back, with the checks in their order.
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    await expect.poll(() => page.getByLabel('Identifiant du Propriétaire *').inputValue()).toBe('proprietaire');
    await verifierAccessibilite(page, 'initialisation', `acces-initialisation-${nom}`);
    await page.getByLabel('Identifiant du Propriétaire *').fill('  Delegue ');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('12a34');
    await expect.poll(() => page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue()).toBe('1234');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByText(MESSAGES_ACCES.pinInitialisation).waitFor();
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('2468135');
    await expect.poll(() => page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue()).toBe('246813');
    // The refusal follows the correction: the PIN is right now, its confirmation is what is missing.
    await page.getByText(MESSAGES_ACCES.pinConfirmation).waitFor();
    await expect.poll(() => page.getByText(MESSAGES_ACCES.pinInitialisation).count()).toBe(0);
    await page.getByLabel('Confirmez le code PIN *').fill('246831');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByText(MESSAGES_ACCES.pinConfirmation).waitFor();
    await page.getByLabel('Confirmez le code PIN *').fill('246813');
    await expect.poll(() => page.getByText(MESSAGES_ACCES.pinConfirmation).count()).toBe(0);
    await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').selectOption('CD');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Comité de quartier Bacongo');
    await page.getByLabel('Nom complet du signataire').fill('Awa Ndinga');
    await expect.poll(() => page.getByLabel('Fonction du signataire').inputValue()).toBe('Le Directeur');
    await screenshot(page, `acces-initialisation-etape2-${nom}`);
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();

    // Dashboard of an empty device.
    await page.getByRole('heading', { name: 'Tableau de bord — Comité de quartier Bacongo' }).waitFor();
    await expect.poll(() => page.getByTestId('total-enregistrements').textContent()).toBe('0');
    await verifierAccessibilite(page, 'tableau de bord', `accueil-vide-${nom}`);

    // Samples: 15 records, 3 per module, and the button goes away.
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
    await expect.poll(() => page.getByTestId('total-enregistrements').textContent()).toBe('15');
    await expect.poll(() => page.locator('.mavelo-compteur').allTextContents()).toEqual(['3', '3', '3', '3', '3']);
    await expect.poll(() => page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).count()).toBe(0);
    await screenshot(page, `accueil-exemples-${nom}`);
    await basculerTheme(page, 'sombre');
    await screenshot(page, `accueil-exemples-sombre-${nom}`);
    await basculerTheme(page, 'clair');

    // A reload keeps the session.
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();

    // Manual lock, then a wrong PIN and the right one on the keypad.
    if (nom === 'telephone') {
      await page.getByRole('button', { name: 'Menu principal' }).click();
      await page.getByRole('button', { name: 'Verrouiller la session' }).last().click();
    } else {
      await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    }
    await page.getByText('Session verrouillée manuellement.').waitFor();
    await expect.poll(() => page.getByLabel('Compte *').inputValue()).toBe('Delegue');
    await verifierAccessibilite(page, 'connexion PIN', `acces-pin-${nom}`);
    await page.getByLabel('Compte *').fill('  DELEGUE ');
    await taperPinAuClavier(page, '111111');
    await page.getByText('6 / 6 chiffres saisis — prêt à déverrouiller').waitFor();
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    await page.getByText('Code PIN incorrect. Veuillez réessayer.').waitFor();
    await page.getByText('Code PIN erroné — saisissez vos 6 chiffres').waitFor();
    await expect.poll(() => page.locator(PIN_SAISI).inputValue()).toBe('');
    await screenshot(page, `acces-pin-erreur-${nom}`);
    await taperPinAuClavier(page, '24681');
    await page.getByText('Saisie en cours : 5 / 6 chiffres').waitFor();
    await expect.poll(() => page.getByText('Code PIN incorrect. Veuillez réessayer.').count()).toBe(0);
    await taperPinAuClavier(page, '3');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('heading', { name: 'Tableau de bord — Comité de quartier Bacongo' }).waitFor();
    await expect.poll(() => page.getByTestId('total-enregistrements').textContent()).toBe('15');

    // A new browsing session (a restart) asks for the PIN with the start-up reason.
    const autre = await context.newPage();
    await autre.goto(`${banc.server.url}/`);
    await autre.getByText('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.').waitFor();
    await autre.close();

    expect(erreurs).toEqual([]);
    await context.close();
  });
});

describe('automatic lock', () => {
  it('locks after 15 minutes without activity, and after 15 minutes in the background', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    await page.clock.install();
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page);

    await page.clock.fastForward('14:50');
    await page.mouse.click(5, 300);
    await page.clock.fastForward('14:50');
    // Timers run inside fastForward and a lock closes the session at once.
    await expect.poll(() => surTableauDeBord(page)).toBe(true);
    await expect.poll(() => page.evaluate(() => sessionStorage.getItem('mavelo-session-uid'))).not.toBeNull();
    await page.clock.fastForward('00:30');
    await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
    await expect.poll(() => page.evaluate(() => sessionStorage.getItem('mavelo-session-uid'))).toBeNull();

    await page.getByLabel('Code PIN (6 chiffres) *').fill('246813');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    const visibilite = (etat: 'hidden' | 'visible') =>
      page.evaluate((e) => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => e });
        document.dispatchEvent(new Event('visibilitychange'));
      }, etat);
    await visibilite('hidden');
    // The wall clock jumps (the window was hidden) without the periodic check running.
    const maintenant = await page.evaluate(() => Date.now());
    await page.clock.setSystemTime(maintenant + 16 * 60_000);
    await visibilite('visible');
    await page.getByText('Verrouillage automatique après 15 minutes en arrière-plan.').waitFor();
    await context.close();
  });
});
