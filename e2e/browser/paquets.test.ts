import { readFile } from 'node:fs/promises';
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { DESKTOP, PHONE, newPage, screenshot, bancChromium } from '../support/chromium';
import { violationsGraves } from './axe';
import { ouvrirConnecte, NOM_BASE, semerFiches } from './module-session';
import { horsDeVue, initialiserAppareil } from './parcours';

const banc = bancChromium();
const T = 'gouvernance_actes_quartier';

const fiche = (id: string, version: number, nom: string) => ({
  id,
  op_uuid: `op-${id}-${nom}`,
  version_enregistrement: version,
  cree_le: '2026-01-05T08:00:00.000Z',
  modifie_le: '2026-01-05T08:00:00.000Z',
  est_formation: false,
  est_exemple: false,
  num_registre: `REG-${id}`,
  nom_administre: nom,
  nature_acte: 'Attestation de résidence',
  date_acte: '05/01/2026',
  // Long values leave little room to the labels at phone width.
  zone_bloc: 'Bloc 14, avenue de la Paix prolongée, derrière le grand marché, parcelle 2231',
});

async function ouvrirEquipe(page: Page): Promise<void> {
  await page.locator('.mavelo-shell').getByRole('button', { name: 'Équipe', exact: true }).first().click();
  await page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).waitFor();
}

/** Chooses a file through the visible import button. */
async function importer(page: Page, fichier: string | { name: string; mimeType: string; buffer: Buffer }): Promise<void> {
  const [selecteur] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'Importer paquet sync (.json)' }).click(),
  ]);
  await selecteur.setFiles(fichier);
}

/** A record as stored in the page's database. */
function lireFiche(page: Page, id: string) {
  return page.evaluate(
    async ({ nom, table, id }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(nom);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const f = await new Promise<Record<string, unknown> | undefined>((ok, ko) => {
        const r = db.transaction(table).objectStore(table).get(id);
        r.onsuccess = () => ok(r.result as Record<string, unknown> | undefined);
        r.onerror = () => ko(r.error);
      });
      db.close();
      return f ? { nom: f.nom_administre, version: f.version_enregistrement } : null;
    },
    { nom: NOM_BASE, table: T, id },
  );
}

/** The words of these elements that the layout splits over two lines. */
function motsCoupes(elements: Locator): Promise<string[]> {
  return elements.evaluateAll((liste) =>
    liste.flatMap((el) => {
      const coupes: string[] = [];
      const texte = el.lastChild;
      if (!texte || texte.nodeType !== Node.TEXT_NODE) return coupes;
      const contenu = texte.textContent ?? '';
      for (const m of contenu.matchAll(/\S+/g)) {
        const r = document.createRange();
        r.setStart(texte, m.index);
        r.setEnd(texte, m.index + m[0].length);
        const lignes = new Set([...r.getClientRects()].map((x) => Math.round(x.top)));
        if (lignes.size > 1) coupes.push(m[0]);
      }
      return coupes;
    }),
  );
}

describe('sync packets between two installations', () => {
  it('exports from one profile, imports into another, and settles each conflict as chosen', async () => {
    const a = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await semerFiches(a.page, T, [fiche('nouvelle', 1, 'Awa Ba'), fiche('c1', 2, 'Version A1'), fiche('c2', 2, 'Version A2')]);
    await ouvrirEquipe(a.page);
    const [telechargement] = await Promise.all([
      a.page.waitForEvent('download'),
      a.page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).click(),
    ]);
    expect(telechargement.suggestedFilename()).toMatch(/^sync-cvr-\d{13}\.json$/);
    await a.page
      .getByRole('status')
      .filter({
        hasText: /^Paquet de synchronisation exporté \(incluant 0 suppression\(s\)\)\. Fichier « sync-cvr-\d+\.json » téléchargé\.$/,
      })
      .waitFor();
    const chemin = (await telechargement.path())!;
    const paquet = JSON.parse(await readFile(chemin, 'utf8'));
    expect(paquet.tables[T]).toHaveLength(3);

    const b = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await semerFiches(b.page, T, [fiche('c1', 2, 'Version B1'), fiche('c2', 2, 'Version B2')]);
    await ouvrirEquipe(b.page);

    // Not a packet: refused, nothing written.
    await importer(b.page, { name: 'faux.json', mimeType: 'application/json', buffer: Buffer.from('{ pas du json') });
    await b.page.getByRole('status').filter({ hasText: 'Fichier de synchronisation invalide.' }).waitFor();
    await expect.poll(() => lireFiche(b.page, 'nouvelle')).toBeNull();

    await importer(b.page, chemin);
    await b.page
      .getByRole('status')
      .filter({ hasText: 'Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 2 conflit(s) à arbitrer.' })
      .waitFor();
    const dialogue = b.page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (2 restants)', exact: true }).waitFor();
    await dialogue.getByText('Conflit paquet local (.json)').waitFor();
    await expect
      .poll(() => dialogue.locator('thead th').allTextContents())
      .toEqual(['Champ', 'Ma version locale (v2)', 'Version distante / Maître (v2)']);
    const differente = dialogue.locator('tbody tr[data-differe]');
    await expect.poll(() => differente.locator('td').allTextContents()).toEqual(['Version B1', 'Version A1']);
    await screenshot(b.page, 'paquets-conflit-bureau');
    await expect.poll(() => violationsGraves(b.page)).toEqual([]);

    // The dialog opens on its title: Enter chooses nothing until a choice has the focus.
    await b.page.keyboard.press('Enter');

    // A double click settles the conflict shown, never the next one as well, even when the
    // first click's choice is applied before the second click lands.
    const garder = await dialogue.getByRole('button', { name: 'Garder ma version locale' }).boundingBox();
    await b.page.mouse.click(garder!.x + garder!.width / 2, garder!.y + garder!.height / 2);
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)', exact: true }).waitFor();
    await b.page.mouse.down({ clickCount: 2 });
    await b.page.mouse.up({ clickCount: 2 });
    await expect.poll(() => lireFiche(b.page, 'c1')).toEqual({ nom: 'Version B1', version: 3 });
    await expect.poll(() => differente.locator('td').allTextContents()).toEqual(['Version B2', 'Version A2']);

    await b.page.setViewportSize(PHONE);
    // At phone width the field labels wrap between words, never inside one.
    await expect.poll(() => motsCoupes(dialogue.locator('tbody th'))).toEqual([]);
    await screenshot(b.page, 'paquets-conflit-telephone');
    await dialogue.getByRole('button', { name: 'Prendre la version distante' }).click();
    await dialogue.waitFor({ state: 'detached' });
    await b.page
      .getByRole('status')
      .filter({ hasText: /^Conflit résolu sur REG-c2 \(version distante appliquée\)\./ })
      .waitFor();
    await expect.poll(() => lireFiche(b.page, 'c2')).toEqual({ nom: 'Version A2', version: 3 });
    await expect.poll(() => lireFiche(b.page, 'nouvelle')).toEqual({ nom: 'Awa Ba', version: 1 });
    await screenshot(b.page, 'paquets-resolu-telephone');

    expect([...a.erreurs, ...b.erreurs]).toEqual([]);
    await a.context.close();
    await b.context.close();
  });

  it('rereads the module list open behind the dialog once a conflict is settled', async () => {
    const a = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await semerFiches(a.page, T, [fiche('c1', 2, 'Ici')]);
    await ouvrirEquipe(a.page);
    const paquet = { tables: { [T]: [fiche('c1', 2, 'Ailleurs')] } };
    await importer(a.page, { name: 'p.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(paquet)) });
    const dialogue = a.page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await dialogue.waitFor();
    // The module's list comes up behind the dialog (as when a save raised it there).
    await a.page.locator('.mavelo-shell').getByRole('button', { name: 'Gouvernance, Zones & Attestations' }).first().dispatchEvent('click');
    const liste = a.page.locator('.mavelo-ecran-module');
    await liste.getByText('Ici', { exact: true }).first().waitFor();
    await dialogue.getByRole('button', { name: 'Prendre la version distante' }).click();
    await dialogue.waitFor({ state: 'detached' });
    await expect.poll(() => lireFiche(a.page, 'c1')).toEqual({ nom: 'Ailleurs', version: 3 });
    await liste.getByText('Ailleurs', { exact: true }).first().waitFor();
    await expect.poll(() => liste.getByText('Ici', { exact: true }).count()).toBe(0);
    expect(a.erreurs).toEqual([]);
    await a.context.close();
  });

  it('empties the pending conflicts on the shell back', async () => {
    const a = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await semerFiches(a.page, T, [fiche('c1', 2, 'Ici')]);
    await ouvrirEquipe(a.page);
    const paquet = { tables: { [T]: [fiche('c1', 2, 'Ailleurs')] } };
    await importer(a.page, { name: 'p.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(paquet)) });
    const dialogue = a.page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)', exact: true }).waitFor();
    await a.page.evaluate(() => window.dispatchEvent(new Event('mavelo-back')));
    await dialogue.waitFor({ state: 'detached' });
    // Back emptied the list and did nothing else: still on the team screen, the record untouched.
    await a.page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).waitFor();
    await expect.poll(() => lireFiche(a.page, 'c1')).toEqual({ nom: 'Ici', version: 2 });
    expect(a.erreurs).toEqual([]);
    await a.context.close();
  });

  it('closes the conflicts with the session: after the PIN the next account sees no pending conflict', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page);
    await semerFiches(page, T, [fiche('c1', 2, 'Ici')]);
    await ouvrirEquipe(page);
    const paquet = { tables: { [T]: [fiche('c1', 2, 'Ailleurs')] } };
    await importer(page, { name: 'p.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(paquet)) });
    const dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await dialogue.waitFor();
    // The lock the inactivity clock would trigger, while the dialog covers the header.
    await page.getByRole('button', { name: 'Verrouiller la session' }).dispatchEvent('click');
    await page.getByText('Session verrouillée manuellement.').waitFor();
    await page.locator('#mavelo-connexion-pin').fill('246813');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await expect.poll(() => dialogue.count()).toBe(0);
    await expect.poll(() => lireFiche(page, 'c1')).toEqual({ nom: 'Ici', version: 2 });
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it.each([
    ['phone', PHONE],
    ['desktop', DESKTOP],
  ])('shows the refusal of a packet where the import button is, at %s width', async (nom, taille) => {
    const a = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await ouvrirEquipe(a.page);
    await a.page.setViewportSize(taille);
    await a.page.getByRole('button', { name: 'Importer paquet sync (.json)' }).waitFor();
    await importer(a.page, { name: 'faux.json', mimeType: 'application/json', buffer: Buffer.from('{ pas du json') });
    const message = a.page.getByRole('status').filter({ hasText: 'Fichier de synchronisation invalide.' });
    await message.waitFor();
    // The message, and the buttons it answers, both in sight.
    await expect.poll(() => horsDeVue(message)).toBe(0);
    await expect.poll(() => horsDeVue(a.page.getByRole('button', { name: 'Importer paquet sync (.json)' }))).toBe(0);
    await screenshot(a.page, `paquets-refus-${nom}`);
    expect(a.erreurs).toEqual([]);
    await a.context.close();
  });
});
