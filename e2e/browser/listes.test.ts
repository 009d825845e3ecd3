// List layout at phone, window and laptop widths: numbers, dates and amounts (totals included)
// are never cut; long text wraps on two lines and, when still cut, its cell's title holds it whole.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, screenshot, bancChromium } from '../support/chromium';
import { moduleParId } from '../../ui/core/catalogue';
import { ouvrirConnecte, semerFiches } from './module-session';

const banc = bancChromium();
const m5 = moduleParId('module5')!;
const LAPTOP = { width: 1366, height: 768 };

const fiche = (n: number, montant: number, beneficiaire: string) => ({
  id: `piece-${n}`,
  op_uuid: `op-${n}`,
  version_enregistrement: 1,
  cree_le: '2026-02-02T08:00:00.000Z',
  modifie_le: '2026-02-02T08:00:00.000Z',
  est_formation: false,
  est_exemple: false,
  code_piece: `CAI-2026-00${n}`,
  date_operation: '02/02/2026',
  source_beneficiaire: beneficiaire,
  ligne_budget: m5.champs.find((c) => c.cle === 'ligne_budget')!.options![0],
  mode_paiement: m5.champs.find((c) => c.cle === 'mode_paiement')!.options![0],
  montant_attendu: montant,
  montant_verse: 150_000,
  statut: m5.champs.find((c) => c.cle === 'statut')!.options![1],
});

const FICHES = [
  fiche(1, 1_500_000, 'Bénédicte Mabiala-Nzaou, trésorière adjointe du comité de la zone 4 pour les travaux de caniveaux'),
  fiche(2, 370_000, 'Mairie'),
];

/** Cells that must show their value whole, and the text cells cut without a title holding the whole text. */
function defauts(page: Page) {
  return page.evaluate(() => {
    const coupees = [...document.querySelectorAll<HTMLElement>('.mavelo-tableau td.mavelo-cellule-entiere')]
      .filter((td) => td.scrollWidth > td.clientWidth + 1)
      .map((td) => td.textContent ?? '');
    const sansTitre = [...document.querySelectorAll<HTMLElement>('.mavelo-tableau .mavelo-deux-lignes')]
      .filter((s) => s.scrollHeight > s.clientHeight + 1 && s.closest('td')?.title !== s.textContent)
      .map((s) => s.textContent ?? '');
    return { coupees, sansTitre };
  });
}

describe.each([
  ['telephone', PHONE],
  ['fenetre', DESKTOP],
  ['portable', LAPTOP],
])('module list at %s width', (nom, viewport) => {
  it('shows amounts, dates and numbers whole, and long names on two lines with the whole text on hover', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, viewport);
    await semerFiches(page, m5.table, FICHES);
    await page.reload();
    await page.waitForSelector('.mavelo-shell');
    if (nom === 'telephone') {
      await page.getByRole('button', { name: 'Menu principal' }).click();
      await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: m5.nom }).click();
    } else {
      await page.locator('.mavelo-shell').getByRole('button', { name: m5.nom, exact: true }).first().click();
    }
    await page.locator('.mavelo-tableau tbody tr', { hasText: 'CAI-2026-001' }).waitFor();
    await expect.poll(() => page.locator('.mavelo-tableau td.mavelo-cellule-entiere').count()).toBeGreaterThan(0);
    await expect.poll(() => defauts(page)).toEqual({ coupees: [], sansTitre: [] });
    // The long name wraps: its cell is taller than one line.
    const nomLong = page.locator('.mavelo-tableau .mavelo-deux-lignes', { hasText: 'Bénédicte' });
    if ((await nomLong.count()) > 0)
      await expect.poll(() => nomLong.evaluate((s) => s.getClientRects().length > 0 && s.clientHeight > 24)).toBe(true);
    await screenshot(page, `liste-module5-${nom}`);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
