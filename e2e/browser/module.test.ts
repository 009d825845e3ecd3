import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, screenshot, bancChromium } from '../support/chromium';
import { CATALOGUE, champStatut, statutInitial, type DescripteurModule } from '../../ui/core/catalogue';
import { messageMontantEntier } from '../../ui/core/formulaire';
import { NOM_BASE, ouvrirConnecte, semerFiches } from './module-session';

const banc = bancChromium();

const MONTANT = '150000';
const MONTANT_AFFICHE = '150 000 FCFA';

async function ouvrirModule(page: Page, m: DescripteurModule): Promise<void> {
  await page.locator('.mavelo-shell').getByRole('button', { name: m.nom, exact: true }).first().click();
  await page.getByRole('heading', { name: m.nom }).waitFor();
  await page.locator('.mavelo-etat-liste', { hasText: 'Chargement' }).waitFor({ state: 'detached' });
}

async function chargerExemples(page: Page): Promise<void> {
  await page.getByRole('button', { name: /Charger des exemples/ }).click();
  await page.locator('.mavelo-compteur[data-module="module1"]', { hasText: '3' }).waitFor();
}

/** Fills every field of the new-record form; texts carry accents for the search. */
async function remplirFormulaire(page: Page, m: DescripteurModule, texte: string): Promise<void> {
  for (const c of m.champs) {
    const champ = page.locator(`#champ-${c.cle}`);
    switch (c.type) {
      case 'texte':
        await champ.fill(`${texte} ${c.cle}`);
        break;
      case 'textarea':
        await champ.fill('Notes de contrôle');
        break;
      case 'entier':
        await champ.fill('12');
        break;
      case 'montant':
        await champ.fill(c.cle === 'montant_verse' ? '50000' : MONTANT);
        break;
      case 'select':
      case 'statut':
        await champ.selectOption(c.options![1]);
        break;
      case 'date':
        await champ.fill('');
        await champ.pressSequentially('15032026');
        await expect.poll(() => champ.inputValue()).toBe('15/03/2026');
        break;
      default:
        break;
    }
  }
}

const ligne = (page: Page, texte: string) => page.locator('.mavelo-tableau tbody tr', { hasText: texte });

describe('module screen on a desktop window', () => {
  it('creates, edits, finds, sorts and deletes records in each module', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await chargerExemples(page);
    for (const m of CATALOGUE) {
      await ouvrirModule(page, m);
      const texte = `Rénovation école ${m.id}`;
      await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
      await remplirFormulaire(page, m, texte);
      if (m.id === 'module1') await screenshot(page, 'module-formulaire-bureau');
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      await page.getByRole('status').filter({ hasText: 'Enregistrement créé avec succès.' }).waitFor();
      const premiere = m.colonnes[0];
      const cree = ligne(page, `${texte} ${premiere}`);
      await expect.poll(() => cree.count()).toBe(1);
      const colonnesVisibles = m.colonnes.slice(0, 6);
      const montantVisible = colonnesVisibles.some((k) => m.champs.find((c) => c.cle === k)?.type === 'montant');
      if (montantVisible) await expect.poll(() => cree.textContent()).toContain(MONTANT_AFFICHE);
      if (colonnesVisibles.includes('statut')) {
        const statut = m.champs.find((c) => c.cle === 'statut')!.options![1];
        await expect.poll(() => cree.locator('.mavelo-badge', { hasText: statut }).count()).toBe(1);
      }

      // Edit: the date comes from the calendar this time.
      await cree.getByRole('button', { name: 'Modifier' }).click();
      const date = m.champs.find((c) => c.type === 'date')!;
      await page.getByRole('button', { name: `Ouvrir le calendrier pour ${date.libelle}` }).click();
      const calendrier = page.getByRole('dialog', { name: `Calendrier ${date.libelle}` });
      await calendrier.getByRole('button', { name: '+10a' }).click();
      await calendrier.getByRole('button', { name: '+10a' }).click();
      await calendrier.getByRole('button', { name: '+10a' }).click();
      await expect.poll(() => calendrier.getByLabel('Année').inputValue()).toBe('2050');
      await calendrier.getByRole('button', { name: '-10a' }).click();
      await calendrier.getByRole('button', { name: '22', exact: true }).click();
      await expect.poll(() => page.locator(`#champ-${date.cle}`).inputValue()).toBe('22/03/2040');
      await page.getByRole('button', { name: 'Mettre à jour' }).click();
      await page.getByRole('status').filter({ hasText: 'Modifications enregistrées.' }).waitFor();
      await cree.getByRole('button', { name: 'Ouvrir' }).click();
      await page.getByText('Version 2').waitFor();
      if (m.id === 'module1') await screenshot(page, 'module-fiche-bureau');
      await page.getByRole('button', { name: 'Fermer', exact: true }).click();

      // Search without accents.
      const recherche = page.getByRole('searchbox', { name: `Rechercher dans ${m.nom}` });
      await recherche.fill(`renovation ecole ${m.id}`);
      await expect.poll(() => page.locator('.mavelo-tableau tbody tr').count()).toBe(1);
      await recherche.fill('');

      // Sort by an amount column when the list shows one.
      const cleMontant = colonnesVisibles.find((k) => m.champs.find((c) => c.cle === k)?.type === 'montant');
      if (cleMontant) {
        const libelle = m.champs.find((c) => c.cle === cleMontant)!.libelle;
        const entete = page.locator('.mavelo-tableau th', { hasText: libelle });
        await entete.click();
        await page.locator('.mavelo-tableau th', { hasText: `${libelle} [A-Z]` }).waitFor();
        await entete.click();
        await page.locator('.mavelo-tableau th', { hasText: `${libelle} [Z-A]` }).waitFor();
        const index = colonnesVisibles.indexOf(cleMontant) + 2;
        const montants = async () =>
          (await page.locator(`.mavelo-tableau tbody tr td:nth-child(${index})`).allTextContents()).map((v) =>
            Number(v.replace(/\D/g, '')),
          );
        await expect.poll(montants).toSatisfy((n: number[]) => n.length > 1 && n.every((v, i) => i === 0 || n[i - 1] >= v));
      }
      if (m.id === 'module1') await screenshot(page, 'module-liste-bureau');

      // Select three and delete them.
      const cases = page.locator('.mavelo-tableau tbody input[type="checkbox"]');
      for (let i = 0; i < 3; i++) await cases.nth(i).check();
      await page.getByRole('button', { name: 'Supprimer (3)' }).click();
      await page.getByRole('dialog', { name: 'Confirmer la suppression' }).getByText('3 élément(s) sélectionné(s)').waitFor();
      await page.getByRole('button', { name: 'Confirmer la suppression' }).click();
      await page.getByRole('status').filter({ hasText: '3 élément(s) supprimé(s) définitivement.' }).waitFor();
      await expect.poll(() => page.locator('.mavelo-tableau tbody tr').count()).toBe(1);
    }
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('shows field messages and saves nothing for an empty required field or 30/02/2026', async () => {
    const { context, page } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const m = CATALOGUE[0];
    await ouvrirModule(page, m);
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await remplirFormulaire(page, m, 'Essai');
    await page.locator('#champ-nom_administre').fill('');
    const date = page.locator('#champ-date_acte');
    await date.fill('');
    await date.pressSequentially('30022026');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Le champ « Habitant ou Chef de zone » est obligatoire.').waitFor();
    await page.getByText("La date 30/02/2026 n'existe pas dans le calendrier.").waitFor();
    await page.getByRole('button', { name: 'Annuler' }).first().click();
    await page.getByRole('button', { name: 'Abandonner' }).click();
    await page.getByText(`Aucun élément enregistré dans ${m.nom}.`).waitFor();
    await context.close();
  });

  it('starts a new record on a status that is not final, and refuses a decimal amount under its field until it is whole', async () => {
    const { context, page } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const m = CATALOGUE[0];
    await ouvrirModule(page, m);
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await expect.poll(() => page.locator('#champ-statut').inputValue()).toBe(statutInitial(champStatut(m)!));
    await remplirFormulaire(page, m, 'Décimales');
    const frais = page.locator('#champ-timbre_frais');
    const refus = page.locator('.mavelo-champ', { has: frais }).getByText(messageMontantEntier());
    // Focused, the box shows the raw number; typed key by key, the comma is never dropped.
    await frais.focus();
    await expect.poll(() => frais.inputValue()).toBe(MONTANT);
    await frais.fill('');
    await expect.poll(() => frais.inputValue()).toBe('');
    await frais.pressSequentially('2 500,50');
    // Kept as typed, never read as 250050, and refused at once.
    await refus.waitFor();
    await expect.poll(() => frais.inputValue()).toBe('2 500,50');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await refus.waitFor();
    await frais.fill('2 500');
    await expect.poll(() => refus.count()).toBe(0);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await ligne(page, 'Décimales nom_administre').filter({ hasText: '2 500 FCFA' }).waitFor();
    await context.close();
  });

  it('restores the draft of an interrupted new form', async () => {
    const { context, page } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const m = CATALOGUE[1];
    await ouvrirModule(page, m);
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await page.locator('#champ-objet_requete').fill('Caniveau bouché près du marché');
    await page.locator('#champ-cout_estime').fill('75000');
    await page.reload();
    await page.waitForSelector('.mavelo-shell');
    await ouvrirModule(page, m);
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await expect.poll(() => page.locator('#champ-objet_requete').inputValue()).toBe('Caniveau bouché près du marché');
    await expect.poll(() => page.locator('#champ-cout_estime').inputValue()).toBe('75 000');
    // After a successful creation the next new form starts from the defaults.
    await remplirFormulaire(page, m, 'Caniveau');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByRole('status').filter({ hasText: 'Enregistrement créé avec succès.' }).waitFor();
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await expect.poll(() => page.locator('#champ-objet_requete').inputValue()).toBe('');
    await expect.poll(() => page.locator('#champ-service_destinataire').inputValue()).toBe(m.champs[3].options![0]);
    await context.close();
  });

  it.each([
    ['lecteur', false, false],
    ['operateur', true, false],
  ] as const)('gives a %s only the controls its role allows', async (role, ecrit, supprime) => {
    const { context, page } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP, role);
    const m = CATALOGUE[2];
    if (role === 'operateur') {
      // The samples come from the dashboard, which offers them to writers only.
      await chargerExemples(page);
    } else {
      await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
      await expect.poll(() => page.getByRole('button', { name: /Charger des exemples/ }).count()).toBe(0);
    }
    await ouvrirModule(page, m);
    await expect.poll(() => page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).count()).toBe(ecrit ? 1 : 0);
    await expect.poll(() => page.locator('.mavelo-module-compteur').textContent()).toContain(ecrit ? 'élément' : ' · Lecture seule');
    if (!ecrit) {
      await page.getByText(`Aucun élément enregistré dans ${m.nom}.`).waitFor();
      await expect.poll(() => page.getByRole('button', { name: 'Créer le premier élément' }).count()).toBe(0);
    } else {
      await expect.poll(() => page.getByRole('button', { name: 'Modifier' }).count()).toBe(3);
      await page.locator('.mavelo-tableau tbody input[type="checkbox"]').first().check();
      await page.locator('.mavelo-barre-selection').waitFor({ state: 'attached' });
      await expect.poll(() => page.getByRole('button', { name: /^Supprimer/ }).count()).toBe(supprime ? 1 : 0);
      await ligne(page, 'INF-CVR-01').getByRole('button', { name: 'Ouvrir' }).click();
      await page.getByText('Version 1').waitFor();
      await expect.poll(() => page.getByRole('button', { name: 'Modifier' }).count()).toBe(1);
      await expect.poll(() => page.getByRole('button', { name: 'Supprimer' }).count()).toBe(0);
    }
    await context.close();
  });
});

describe('back, calendar, view memory and long lists', () => {
  it('closes one thing per back, keeps the view of each module and draws long lists near the viewport', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const m = CATALOGUE[0];
    const fiches = Array.from({ length: 600 }, (_, i) => ({
      id: `essai-${i}`,
      op_uuid: `op-${i}`,
      version_enregistrement: 1,
      cree_le: '2026-01-01T00:00:00.000Z',
      modifie_le: `2026-01-01T00:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}.000Z`,
      est_formation: false,
      est_exemple: false,
      num_registre: `REG-${String(i).padStart(4, '0')}`,
      date_acte: '01/02/2026',
      timbre_frais: i,
      statut: 'Archivé',
    }));
    await semerFiches(page, m.table, fiches);
    await ouvrirModule(page, m);
    await ligne(page, 'REG-0599').waitFor();
    await expect.poll(() => page.locator('.mavelo-tableau tbody tr td input[type="checkbox"]').count()).toBeLessThan(80);
    // Newest first: the oldest record is drawn once the window reaches the bottom. The list
    // restores its remembered position in a frame of its own, so scroll until the row shows.
    await expect
      .poll(async () => {
        await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
        return ligne(page, 'REG-0000').count();
      })
      .toBe(1);

    // Back from the sheet returns to the list; back with the calendar open closes it first.
    await page.evaluate(() => window.scrollTo(0, 0));
    await ligne(page, 'REG-0599').getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByText('Version 1').waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event('mavelo-back')));
    await page.getByRole('searchbox').waitFor();
    await ligne(page, 'REG-0599').getByRole('button', { name: 'Modifier' }).click();
    await page.getByRole('button', { name: /^Ouvrir le calendrier/ }).click();
    const calendrier = page.getByRole('dialog', { name: /^Calendrier / });
    await expect.poll(() => calendrier.getByLabel('Mois').inputValue()).toBe('2');
    await page.keyboard.press('Escape');
    await calendrier.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: /^Ouvrir le calendrier/ }).click();
    await page.evaluate(() => window.dispatchEvent(new Event('mavelo-back')));
    await calendrier.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Mettre à jour' }).waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event('mavelo-back')));
    await page.getByRole('searchbox').waitFor();

    // Alignment: a double click on a heading targets its column; a choice is kept per module.
    await page.locator('.mavelo-tableau th', { hasText: 'Frais chancellerie' }).dblclick();
    const barre = page.getByRole('toolbar', { name: 'Alignement et espacement des cellules du tableau' });
    await barre.getByText('En-tête · Frais chancellerie').waitFor();
    await barre.getByRole('button', { name: 'Centré' }).click();
    await expect
      .poll(() =>
        page
          .locator('.mavelo-tableau tbody tr td:nth-child(7)')
          .first()
          .evaluate((td) => getComputedStyle(td).textAlign),
      )
      .toBe('center');
    await barre.getByRole('button', { name: 'Confort' }).click();
    await expect
      .poll(() =>
        page
          .locator('.mavelo-tableau tbody tr td:nth-child(7)')
          .first()
          .evaluate((td) => getComputedStyle(td).paddingLeft),
      )
      .toBe('16px');
    await page.getByRole('button', { name: /Outils/ }).click();
    await page.getByRole('button', { name: 'Alignement (1)' }).click();
    await barre.waitFor({ state: 'detached' });
    await expect
      .poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('mavelo-table-align-v1') ?? '{}')))
      .toEqual({
        module1: { densiteGlobale: 'normal', colonnes: { timbre_frais: { h: 'center', pad: 'confort' } }, cellules: {} },
      });

    // The search and sort of a module come back after visiting another one.
    await page.getByRole('searchbox').fill('REG-01');
    await page.locator('.mavelo-tableau th', { hasText: 'Frais chancellerie' }).click();
    await ouvrirModule(page, CATALOGUE[1]);
    await ouvrirModule(page, m);
    await expect.poll(() => page.getByRole('searchbox').inputValue()).toBe('REG-01');
    await page.locator('.mavelo-tableau th', { hasText: 'Frais chancellerie [A-Z]' }).waitFor();
    await expect.poll(() => page.locator('.mavelo-module-compteur').textContent()).toBe('100 éléments');
    expect(erreurs).toEqual([]);
    await context.close();
  });
});

describe('module screen on a phone', () => {
  it('shows the compact list, the sheet and the form', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, PHONE);
    await chargerExemples(page);
    const m = CATALOGUE[1];
    await page.locator('.mavelo-shell').getByRole('button', { name: m.nomCourt }).first().click();
    await page.getByRole('heading', { name: m.nom }).waitFor();
    const entetes = async () => (await page.locator('.mavelo-tableau thead th').allTextContents()).slice(1, 4).map((t) => t.trim());
    await expect.poll(entetes).toEqual(['Réf.', 'Date ▼', 'Statut']);
    await page.locator('.mavelo-tableau tbody .mavelo-tag-exemple').first().waitFor();
    await expect.poll(() => page.locator('.mavelo-ligne-total').count()).toBe(0);
    await screenshot(page, 'module-liste-telephone');

    await page.getByRole('button', { name: 'Actions' }).first().click();
    const actions = page.getByRole('dialog', { name: /^Actions — / });
    await actions.getByRole('button', { name: 'Ouvrir la fiche détaillée' }).click();
    await page.getByText('Version 1').waitFor();
    await screenshot(page, 'module-fiche-telephone');
    await page.getByRole('button', { name: 'Retour' }).first().click();

    // Module 5 has amount columns: the phone list adds a totals row.
    const m5 = CATALOGUE[4];
    await page.locator('.mavelo-shell').getByRole('button', { name: 'Plus' }).click();
    await page.getByRole('button', { name: m5.nom }).first().click();
    await page.getByRole('heading', { name: m5.nom }).waitFor();
    await expect.poll(() => page.locator('.mavelo-ligne-total').textContent()).toContain('Total (3)');
    await expect.poll(() => page.locator('.mavelo-ligne-total').textContent()).toContain('4 350 000 FCFA');

    await page.getByRole('button', { name: `Ajouter ${m5.objetCentral}` }).click();
    await remplirFormulaire(page, m5, 'Cotisation');
    await expect.poll(() => page.locator('#champ-reste_a_payer').inputValue()).toBe('100 000 FCFA');
    await screenshot(page, 'module-formulaire-telephone');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByRole('status').filter({ hasText: 'Enregistrement créé avec succès.' }).waitFor();
    await expect.poll(() => page.locator('.mavelo-ligne-total').textContent()).toContain('Total (4)');
    expect(erreurs).toEqual([]);
    await context.close();
  });
});

/** Records of a store, and audit entries of an action, as they are in the database. */
async function compterBase(page: Page, table: string, action: string): Promise<{ fiches: number; entrees: number }> {
  return page.evaluate(
    async ({ nom, table, action }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(nom);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const tout = (store: string) =>
        new Promise<Record<string, unknown>[]>((ok) => {
          const r = db.transaction([store]).objectStore(store).getAll();
          r.onsuccess = () => ok(r.result as Record<string, unknown>[]);
        });
      const fiches = (await tout(table)).length;
      const entrees = (await tout('journal')).filter((e) => e.action === action && String(e.cible).startsWith(`${table}:`)).length;
      db.close();
      return { fiches, entrees };
    },
    { nom: NOM_BASE, table, action },
  );
}

const longueListe = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    id: `long-${i}`,
    op_uuid: `op-long-${i}`,
    version_enregistrement: 1,
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: `2026-01-01T00:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}.000Z`,
    est_formation: false,
    est_exemple: false,
    num_registre: `LNG-${String(i).padStart(4, '0')}`,
    date_acte: '01/02/2026',
    timbre_frais: i,
    statut: 'Archivé',
  }));

describe('module screen and shell in agreement', () => {
  it('returns to the list when the module on screen is chosen again, and keeps guarding the form', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const m = CATALOGUE[0];
    const laterale = page.getByRole('navigation', { name: 'Navigation latérale' });
    await ouvrirModule(page, m);
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await page.locator('#champ-nom_administre').fill('Awa Mabiala');
    await laterale.getByRole('button', { name: m.nom }).click();
    const garde = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    await garde.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    await expect.poll(() => page.locator('#champ-nom_administre').count()).toBe(0);
    await page.getByRole('searchbox', { name: `Rechercher dans ${m.nom}` }).waitFor();

    // A new edit is guarded again, whatever the way out.
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await page.locator('#champ-nom_administre').fill('Awa Mabiala Nzaou');
    await laterale.getByRole('button', { name: CATALOGUE[1].nom }).click();
    await garde.getByRole('button', { name: 'Continuer la saisie' }).click();
    await garde.waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('#champ-nom_administre').inputValue()).toBe('Awa Mabiala Nzaou');
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('on a phone, shows the list and the bottom bar when the module of an open sheet is chosen from the menu', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, PHONE);
    await chargerExemples(page);
    const m = CATALOGUE[1];
    const barre = page.getByRole('navigation', { name: 'Navigation principale' });
    await barre.getByRole('button', { name: m.nomCourt }).click();
    await page.getByRole('heading', { name: m.nom }).waitFor();
    await page.getByRole('button', { name: 'Actions' }).first().click();
    await page
      .getByRole('dialog', { name: /^Actions — / })
      .getByRole('button', { name: 'Ouvrir la fiche détaillée' })
      .click();
    await page.getByText('Version 1').waitFor();
    await barre.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: /^Menu principal/ }).click();
    await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: m.nom }).click();
    await page.getByRole('searchbox', { name: `Rechercher dans ${m.nom}` }).waitFor();
    await barre.waitFor();
    await expect.poll(() => page.getByText('Version 1').count()).toBe(0);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});

describe('module screen writes and selection', () => {
  it('saves one record when Enregistrer is clicked twice or Enter is pressed twice', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const m = CATALOGUE[0];
    await ouvrirModule(page, m);
    const succes = page.getByRole('status').filter({ hasText: 'Enregistrement créé avec succès.' });

    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await remplirFormulaire(page, m, 'Double clic');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).dblclick();
    await succes.waitFor();
    await expect.poll(() => compterBase(page, m.table, 'CREATION')).toEqual({ fiches: 1, entrees: 1 });

    await page.getByRole('button', { name: 'Fermer le message' }).click();
    await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
    await remplirFormulaire(page, m, 'Double entrée');
    await page.locator('#champ-nom_administre').focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await succes.waitFor();
    await expect.poll(() => compterBase(page, m.table, 'CREATION')).toEqual({ fiches: 2, entrees: 2 });
    await expect.poll(() => page.locator('.mavelo-module-compteur').textContent()).toBe('2 éléments');
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('deletes and prints only the selected records that the search still shows', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await chargerExemples(page);
    const m = CATALOGUE[0];
    await ouvrirModule(page, m);
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    await page.getByRole('button', { name: 'Supprimer (3)' }).waitFor();
    await page.getByRole('searchbox', { name: `Rechercher dans ${m.nom}` }).fill('ex-module1-2');
    await page.getByRole('button', { name: 'PDF / Imprimer la sélection (1)' }).click();
    const apercu = page.getByRole('dialog', { name: `Visualiseur PDF A4 : ${m.nom} — Sélection (1)` });
    await apercu.waitFor();
    await page.keyboard.press('Escape');
    await apercu.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Supprimer (1)' }).click();
    await page.getByRole('dialog', { name: 'Confirmer la suppression' }).getByText('1 élément(s) sélectionné(s)').waitFor();
    await page.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await page.getByRole('status').filter({ hasText: '1 élément(s) supprimé(s) définitivement.' }).waitFor();
    await page.getByRole('button', { name: 'Effacer les filtres' }).click();
    await expect.poll(() => page.locator('.mavelo-module-compteur').textContent()).toBe('2 éléments (exemples)');
    await expect.poll(() => compterBase(page, m.table, 'CREATION').then((c) => c.fiches)).toBe(2);
    // The two records the search hid are still selected.
    await page.getByRole('button', { name: 'Supprimer (2)' }).waitFor();
    expect(erreurs).toEqual([]);
    await context.close();
  });
});

describe('module list headings, styles and scroll', () => {
  it('leaves the sort alone on a heading double click', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await chargerExemples(page);
    const m = CATALOGUE[0];
    await ouvrirModule(page, m);
    const libelle = (cle: string) => m.champs.find((c) => c.cle === cle)!.libelle;
    await page.locator('.mavelo-tableau th', { hasText: `${libelle('date_acte')} [Z-A]` }).waitFor();
    await page.locator('.mavelo-tableau th', { hasText: libelle('timbre_frais') }).dblclick();
    await page
      .getByRole('toolbar', { name: 'Alignement et espacement des cellules du tableau' })
      .getByText(`En-tête · ${libelle('timbre_frais')}`)
      .waitFor();
    await expect.poll(() => page.locator('.mavelo-tableau th[aria-sort]').allTextContents()).toEqual([`${libelle('date_acte')} [Z-A]`]);
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('keeps the dashboard tiles as they were after a visit to a module', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await chargerExemples(page);
    const taille = () => page.getByTestId('total-enregistrements').evaluate((e) => getComputedStyle(e).fontSize);
    const tailleAvant = await taille();
    await ouvrirModule(page, CATALOGUE[0]);
    await page.getByRole('navigation', { name: 'Navigation latérale' }).getByRole('button', { name: 'Accueil' }).click();
    await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
    await expect.poll(taille).toBe(tailleAvant);
    await screenshot(page, 'accueil-apres-module');
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('brings the list back where it was left for another screen', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    const m = CATALOGUE[0];
    await semerFiches(page, m.table, longueListe(400));
    await ouvrirModule(page, m);
    // The list restores its remembered position (the top) in the frame after it loads.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.evaluate(() => window.scrollTo(0, 6000));
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBe(6000);
    const laterale = page.getByRole('navigation', { name: 'Navigation latérale' });
    await laterale.getByRole('button', { name: 'Audit' }).click();
    await page.locator('.mavelo-barre-contexte-titre', { hasText: "Journal d'audit SHA-256" }).waitFor();
    await laterale.getByRole('button', { name: m.nom }).click();
    await page.getByRole('heading', { name: m.nom }).waitFor();
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBe(6000);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
