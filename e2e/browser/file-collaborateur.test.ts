// A collaborator's browser holding changes of several accounts: the sign-in screen says what
// waits for whom, the account that signs in sends only its own, and a change refused for good
// stays visible in the banner's list with its reason. The owner's device is played by routes.
import { describe, expect, it } from 'vitest';
import type { Page, Route } from 'playwright-core';
import { DESKTOP, PHONE, newPage, screenshot, bancChromium } from '../support/chromium';

const banc = bancChromium();
const T = 'budget_participatif_civora';
const REFUS = 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.';
const COMPTE = { id: 'c-ama', identifiant: 'ama', nom_complet: 'Ama Kouassi', role: 'operateur' };

const json = (route: Route, status: number, corps: unknown) =>
  route.fulfill({ status, contentType: 'application/json', body: JSON.stringify(corps) });

/** The owner's device: who sent which change, with which token. */
async function appareilMaitre(page: Page) {
  const envois: { jeton: string; op: string }[] = [];
  await page.context().route('**/api/wifi/**', async (route) => {
    const url = new URL(route.request().url());
    const jeton = (route.request().headers().authorization ?? '').replace('Bearer ', '');
    switch (url.pathname) {
      case '/api/wifi/info':
        return json(route, 200, {
          mode_principal: true,
          app_nom: 'MAVELO',
          app_version: '2.1.0',
          structure_nom: 'Comité de quartier Moungali',
          revision: 1,
        });
      case '/api/wifi/salt':
        return json(route, 200, { ok: true, sel_hex: '00112233445566778899aabbccddeeff', a_mot_de_passe: true, premier_acces: false });
      case '/api/wifi/login':
        return json(route, 200, { ok: true, token: 'a'.repeat(64), compte: COMPTE, structure: {}, revision: 1 });
      case '/api/wifi/snapshot':
        return json(route, 200, { ok: true, revision: 1, compte: COMPTE, structure: {}, tables: { [T]: [] }, tombstones: [] });
      case '/api/wifi/mutate': {
        const corps = route.request().postDataJSON() as { op_uuid: string; type: string };
        envois.push({ jeton, op: corps.op_uuid });
        return corps.type === 'delete' ? json(route, 403, { ok: false, erreur: REFUS }) : json(route, 200, { ok: true, revision: 2 });
      }
      default:
        return route.abort();
    }
  });
  return envois;
}

/** Changes left in this browser by earlier sessions: ama's two, kofi's one, and one from an older queue. */
async function semerFile(page: Page): Promise<void> {
  await page.evaluate(async (table) => {
    const fiche = (id: string, op: string) => ({
      id,
      op_uuid: op,
      version_enregistrement: 1,
      cree_le: '',
      modifie_le: '',
      est_formation: false,
      est_exemple: false,
      projet: id,
    });
    const entrees = [
      { auteur: 'ama', mutation: { op_uuid: 'ama-1', type: 'upsert', table, record: fiche('f-ama', 'ama-1'), cree_le: '' } },
      { auteur: 'ama', mutation: { op_uuid: 'ama-2', type: 'delete', table, id: 'f-vieux', cree_le: '' } },
      { auteur: 'kofi', mutation: { op_uuid: 'kofi-1', type: 'upsert', table, record: fiche('f-kofi', 'kofi-1'), cree_le: '' } },
    ];
    await new Promise<void>((ok, ko) => {
      const r = indexedDB.open('mavelo-file-collaborateur', 10);
      r.onupgradeneeded = () => r.result.createObjectStore('file', { keyPath: 'seq', autoIncrement: true }).createIndex('auteur', 'auteur');
      r.onerror = () => ko(r.error);
      r.onsuccess = () => {
        const tx = r.result.transaction('file', 'readwrite');
        for (const e of entrees) tx.objectStore('file').add(e);
        tx.oncomplete = () => (r.result.close(), ok());
        tx.onerror = () => ko(tx.error);
      };
    });
    localStorage.setItem(
      'mavelo-wifi-offline-queue',
      JSON.stringify([{ op_uuid: 'ancien-1', type: 'upsert', table, record: fiche('f-ancien', 'ancien-1'), cree_le: '' }]),
    );
  }, T);
}

describe.each([
  ['telephone', PHONE],
  ['bureau', DESKTOP],
])('changes kept per account in a collaborator browser (%s)', (nom, viewport) => {
  it('lists what waits for whom, sends only the signed-in account’s changes and shows a lasting refusal', async () => {
    const { context, page } = await newPage(banc.browser, viewport);
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    try {
      const envois = await appareilMaitre(page);
      await page.goto(`${banc.server.url}/rejoindre-equipe`);
      await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
      await semerFile(page);
      await page.reload();
      const attentes = page.getByRole('list', { name: 'Modifications gardées sur ce navigateur' });
      await attentes.getByText('2 modification(s) en attente pour ama').waitFor();
      await attentes.getByText('1 modification(s) en attente pour kofi').waitFor();
      await attentes.getByText("1 modification(s) en attente d'un auteur inconnu", { exact: false }).waitFor();
      await screenshot(page, `rejoindre-attentes-${nom}`);

      await page.getByRole('tab', { name: 'Connexion directe' }).click();
      await page.getByLabel('Identifiant collaborateur *').fill('ama');
      await page.getByLabel('Mot de passe personnel *').fill('ama-perso');
      await page.getByLabel('Code PIN personnel à 6 chiffres *').fill('246810');
      await page.getByRole('button', { name: "Se connecter à l'équipe" }).click();
      await page.getByText('Connecté au Wi-Fi équipe').waitFor({ timeout: 30_000 });

      const refusees = page.getByRole('button', { name: '1 refusée(s)' });
      await refusees.waitFor({ timeout: 15_000 });
      await refusees.click();
      const liste = page.getByRole('region', { name: "Modifications refusées par l'appareil maître" });
      await liste.getByText(REFUS).waitFor();
      await screenshot(page, `bandeau-refusees-${nom}`);
      expect(envois).toEqual([
        { jeton: 'a'.repeat(64), op: 'ama-1' },
        { jeton: 'a'.repeat(64), op: 'ama-2' },
      ]);

      await liste.getByRole('button', { name: 'Retirer de la liste' }).click();
      await liste.waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'Déconnexion' }).click();
      await attentes.getByText('1 modification(s) en attente pour kofi').waitFor();
      await expect.poll(() => attentes.getByText(/pour ama/).count()).toBe(0);
      // Signed in here before: back on the direct sign-in, told of the sign-out as news.
      await expect.poll(() => page.getByRole('tab', { name: 'Connexion directe' }).getAttribute('aria-selected')).toBe('true');
      await page.getByRole('status').filter({ hasText: "Vous avez été déconnecté de l'équipe." }).waitFor();
      await expect.poll(() => page.locator('.mavelo-erreur').count()).toBe(0);
      expect(envois).toHaveLength(2);
      expect(erreurs).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
