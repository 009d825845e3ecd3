// Steps shared by the browser end-to-end tests of the owner's device.
import type { Locator, Page } from 'playwright-core';

/** Runs the owner set-up from step 1 and waits for the dashboard. */
export async function initialiserAppareil(page: Page, pin = '246813', structure = 'Comité de quartier Bacongo'): Promise<void> {
  await page.getByLabel('Identifiant du Propriétaire *').waitFor();
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(pin);
  await page.getByLabel('Confirmez le code PIN *').fill(pin);
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill(structure);
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('heading', { name: `Tableau de bord — ${structure}` }).waitFor();
}

export async function surTableauDeBord(page: Page): Promise<boolean> {
  return (await page.getByRole('heading', { name: /^Tableau de bord — / }).count()) === 1;
}

/** Types a PIN on the PIN screen's keypad. */
export async function taperPinAuClavier(page: Page, pin: string): Promise<void> {
  const clavier = page.getByRole('group', { name: 'Clavier numérique PIN' });
  for (const c of pin) await clavier.getByRole('button', { name: c, exact: true }).click();
}

/**
 * Where the element sits against what the person sees: the viewport less the sticky header
 * and, on phones, the bottom bar. 0 when fully visible, else how many pixels are hidden.
 */
export function horsDeVue(element: Locator): Promise<number> {
  return element.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const entete = document.querySelector('.mavelo-entete')?.getBoundingClientRect().bottom ?? 0;
    const barre = document.querySelector('.mavelo-barre-inferieure');
    const bas = barre && barre.getBoundingClientRect().height > 0 ? barre.getBoundingClientRect().top : window.innerHeight;
    return Math.max(0, entete - r.top) + Math.max(0, r.bottom - bas);
  });
}
