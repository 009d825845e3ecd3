// The owner's open form against a change that reached the database meanwhile (a phone's change
// stored by a pull): saving raises the conflict dialog instead of writing over it.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, screenshot, bancChromium } from '../support/chromium';
import { moduleParId } from '../../ui/core/catalogue';
import { NOM_BASE, ouvrirConnecte, semerFiches } from './module-session';

const banc = bancChromium();
const m1 = moduleParId('module1')!;

const acte = {
  id: 'acte-e2e-0001',
  op_uuid: 'op-bureau',
  version_enregistrement: 1,
  cree_le: '2026-03-02T08:00:00.000Z',
  modifie_le: '2026-03-02T08:00:00.000Z',
  est_formation: false,
  est_exemple: false,
  num_registre: 'REG-E2E-1',
  date_acte: '02/03/2026',
  nom_administre: 'Ba',
  nature_acte: m1.champs.find((c) => c.cle === 'nature_acte')!.options![0],
  zone_bloc: 'Bloc A',
  telephone_usager: '+242 06 111 11 11',
  nb_personnes: 4,
  timbre_frais: 500,
  statut: m1.champs.find((c) => c.cle === 'statut')!.options![0],
  observations: '',
};

async function lireActe(page: Page): Promise<Record<string, unknown> | undefined> {
  return page.evaluate(
    async ({ nom, table, id }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(nom);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const fiche = await new Promise<Record<string, unknown> | undefined>((ok, ko) => {
        const r = db.transaction([table]).objectStore(table).get(id);
        r.onsuccess = () => ok(r.result as Record<string, unknown> | undefined);
        r.onerror = () => ko(r.error);
      });
      db.close();
      return fiche;
    },
    { nom: NOM_BASE, table: m1.table, id: acte.id },
  );
}

describe('a save from a form opened before a pulled change', () => {
  it.each([
    ['bureau', DESKTOP],
    ['telephone', PHONE],
  ] as const)('shows the conflict dialog, writes nothing until the choice, then keeps the typed values (%s)', async (nom, viewport) => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, viewport);
    await semerFiches(page, m1.table, [acte]);
    const telephone = nom === 'telephone';
    await page
      .locator('.mavelo-shell')
      .getByRole('button', { name: telephone ? m1.nomCourt : m1.nom, exact: true })
      .first()
      .click();
    await page.getByRole('heading', { name: m1.nom }).waitFor();
    if (telephone) {
      await page.getByRole('button', { name: 'Actions' }).first().click();
      await page
        .getByRole('dialog', { name: /^Actions — / })
        .getByRole('button', { name: "Modifier l'enregistrement" })
        .click();
    } else {
      await page.getByText('REG-E2E-1').first().click();
      await page.getByRole('button', { name: 'Modifier', exact: true }).click();
    }
    const nomAdministre = page.locator('#champ-nom_administre');
    await expect.poll(() => nomAdministre.inputValue()).toBe('Ba');
    await nomAdministre.fill('Ba Mariam');

    // Meanwhile a phone changed another field and the pull stored it as version 2.
    await semerFiches(page, m1.table, [{ ...acte, op_uuid: 'op-telephone', version_enregistrement: 2, zone_bloc: 'Bloc B (téléphone)' }]);
    await page.getByRole('button', { name: 'Mettre à jour' }).click();

    const dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await dialogue.waitFor();
    await dialogue.getByText('Ma version locale (v1)').waitFor();
    await dialogue.getByText('Version distante / Maître (v2)').waitFor();
    const differentes = dialogue.locator('tr[data-differe="oui"]');
    await expect
      .poll(() => differentes.allInnerTexts())
      .toEqual([expect.stringMatching(/Ba Mariam\s+Ba$/), expect.stringMatching(/Bloc A\s+Bloc B \(téléphone\)$/)]);
    await screenshot(page, `conflit-enregistrement-${nom}`);
    await expect
      .poll(() => lireActe(page))
      .toMatchObject({ version_enregistrement: 2, nom_administre: 'Ba', zone_bloc: 'Bloc B (téléphone)' });

    await dialogue.getByRole('button', { name: 'Garder ma version locale' }).click();
    await page.getByRole('status').filter({ hasText: 'Conflit résolu sur REG-E2E-1 (version locale conservée).' }).waitFor();
    await dialogue.waitFor({ state: 'detached' });
    await expect.poll(() => lireActe(page)).toMatchObject({ version_enregistrement: 3, nom_administre: 'Ba Mariam', zone_bloc: 'Bloc A' });
    // The outcome stays on the screen of the choice, not on the next one.
    const m2 = moduleParId('module2')!;
    await page
      .locator('.mavelo-shell')
      .getByRole('button', { name: telephone ? m2.nomCourt : m2.nom, exact: true })
      .first()
      .click();
    await page.getByRole('heading', { name: m2.nom }).waitFor();
    await expect.poll(() => page.getByText(/^Conflit résolu sur /).count()).toBe(0);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
