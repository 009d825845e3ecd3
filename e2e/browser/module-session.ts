// Opens the built application already signed in with an account of a given role: the
// accounts are put straight into the local database, then the page is reloaded.
import type { Browser, Page } from 'playwright-core';
import { newPage } from '../support/chromium';

export const NOM_BASE = 'mavelo_com_mavelo_civora';

export type RoleEssai = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export async function ouvrirConnecte(
  browser: Browser,
  url: string,
  viewport: { width: number; height: number },
  role: RoleEssai = 'proprietaire',
) {
  const { context, page } = await newPage(browser, viewport);
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`${url}/`);
  // The set-up screen means the database exists with its stores.
  await page.getByLabel('Identifiant du Propriétaire *').waitFor();
  await page.evaluate(
    async ({ nom, role }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(nom);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const maintenant = new Date().toISOString();
      const compte = (id: string, r: string) => ({
        id,
        identifiant: id,
        nom_affiche: id,
        nom_complet: `Compte ${id}`,
        role: r,
        sel_hex: '00',
        pin_hash_hex: '00',
        actif: true,
        cree_le: maintenant,
      });
      await new Promise<void>((ok, ko) => {
        const tx = db.transaction(['comptes', 'parametres'], 'readwrite');
        tx.objectStore('comptes').put(compte('proprietaire', 'proprietaire'));
        if (role !== 'proprietaire') tx.objectStore('comptes').put(compte(role, role));
        tx.objectStore('parametres').put({
          cle: 'structure',
          valeur: { nomOrganisme: 'Comité de quartier Civora', devise: 'FCFA', paysCode: 'CG' },
        });
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
      db.close();
      sessionStorage.setItem('mavelo-session-uid', role);
    },
    { nom: NOM_BASE, role },
  );
  await page.reload();
  await page.waitForSelector('.mavelo-shell');
  return { context, page, erreurs };
}

/** Puts records straight into a module's store (measurements and large lists). */
export async function semerFiches(page: Page, table: string, fiches: Record<string, unknown>[]): Promise<void> {
  await page.evaluate(
    async ({ nom, table, fiches }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(nom);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      await new Promise<void>((ok, ko) => {
        const tx = db.transaction([table], 'readwrite');
        const store = tx.objectStore(table);
        for (const f of fiches) store.put(f);
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
      db.close();
    },
    { nom: NOM_BASE, table, fiches },
  );
}
