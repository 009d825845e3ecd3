import { describe, expect, it } from 'vitest';
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, bancChromium, screenshot } from '../support/chromium';
import { moduleParId } from '../../ui/core/catalogue';
import { ouvrirConnecte } from './module-session';

const m1 = moduleParId('module1')!;

const banc = bancChromium();

async function ouvrirModule1(page: Page): Promise<void> {
  await page.locator('.mavelo-shell').getByRole('button', { name: m1.nom, exact: true }).first().click();
  await page.getByRole('heading', { name: m1.nom }).waitFor();
  await page.locator('.mavelo-etat-liste', { hasText: 'Chargement' }).waitFor({ state: 'detached' });
}

const statut = (page: Page, texte: string | RegExp) => page.getByRole('status').filter({ hasText: texte });
const ligne = (page: Page, texte: string) => page.locator('.mavelo-tableau tbody tr', { hasText: texte });

describe('CSV in the browser', () => {
  it('exports only the rows the search leaves shown, then imports a comma file with capitalised headers', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await page.getByRole('button', { name: /Charger des exemples/ }).click();
    await page.locator('.mavelo-compteur[data-module="module1"]', { hasText: '3' }).waitFor();
    await ouvrirModule1(page);
    await page.getByRole('searchbox', { name: `Rechercher dans ${m1.nom}` }).fill('odile');
    await page.locator('.mavelo-module-compteur', { hasText: /^1 élément/ }).waitFor();

    await page.getByRole('button', { name: /Outils/ }).click();
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'CSV', exact: true }).click(),
    ]);
    expect(telechargement.suggestedFilename()).toMatch(/^registre-delegation-\d{4}-\d{2}-\d{2}\.csv$/);
    await statut(page, /^1 ligne\(s\) CSV exportée\(s\)\. Fichier « registre-delegation-[\d-]+\.csv » téléchargé\./).waitFor();
    const texte = await readFile((await telechargement.path())!, 'utf8');
    expect(texte.startsWith('\uFEFF')).toBe(true);
    const lignes = texte.slice(1).split('\r\n');
    expect(lignes).toHaveLength(2);
    expect(lignes[0].split(';')).toEqual(m1.champs.map((c) => c.libelle));
    expect(lignes[1]).toContain('Odile Nkounkou');
    expect(lignes[1]).toContain(";'+242 05 548 21 90;145;0;");

    const fichier = [
      'N° REGISTRE / ACTE,NOM_ADMINISTRE,Frais Chancellerie,STATUT',
      'IMP-1,Hélène Tchicaya,"25 000",Archivé',
      '',
      `IMP-2,"Marc ""le Sage"", Zone 3",10,Archivé`,
    ].join('\n');
    await page.getByRole('button', { name: /Outils/ }).click();
    const [choix] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Importer CSV' }).click()]);
    await choix.setFiles({ name: 'registre.csv', mimeType: 'text/csv', buffer: Buffer.from(fichier, 'utf8') });
    await statut(page, '2 ligne(s) importée(s) depuis le fichier CSV.').waitFor();
    await page.getByRole('searchbox', { name: `Rechercher dans ${m1.nom}` }).fill('');
    await page.locator('.mavelo-module-compteur', { hasText: /^5 éléments/ }).waitFor();
    await ligne(page, 'Hélène Tchicaya').filter({ hasText: '25 000 FCFA' }).waitFor();
    await ligne(page, 'Marc "le Sage", Zone 3').filter({ hasText: 'IMP-2' }).waitFor();
    await screenshot(page, 'csv-import-bureau');
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('shows a reader no import, and refuses an import started anyway', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP, 'lecteur');
    await ouvrirModule1(page);
    await page.getByText(`Aucun élément enregistré dans ${m1.nom}.`).waitFor();
    await page.getByRole('button', { name: /Outils/ }).click();
    await page.getByRole('button', { name: 'Fiche vierge papier' }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Importer CSV' }).count()).toBe(0);
    await page.locator('input[type="file"]').setInputFiles({
      name: 'registre.csv',
      mimeType: 'text/csv',
      buffer: Buffer.from('N° registre / acte;Statut\nIMP-9;Archivé\n', 'utf8'),
    });
    await statut(page, 'Rôle Lecteur : import CSV refusé.').waitFor();
    await page.getByText(`Aucun élément enregistré dans ${m1.nom}.`).waitFor();
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('reads stray quotes and French numbers, names what it ignored, and stops on Annuler keeping the saved rows', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await ouvrirModule1(page);
    await page.getByText(`Aucun élément enregistré dans ${m1.nom}.`).waitFor();
    const importer = async (nom: string, texte: string) => {
      await page.getByRole('button', { name: /Outils/ }).click();
      const [choix] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Importer CSV' }).click()]);
      await choix.setFiles({ name: nom, mimeType: 'text/csv', buffer: Buffer.from(texte, 'utf8') });
    };

    // A stray inch mark opens nothing: the five rows stay five; a blank spreadsheet row and a
    // decimal amount make no record.
    await importer(
      'travaux.csv',
      [
        'N° registre / acte;Habitant ou Chef de zone;Frais chancellerie;Couleur',
        'T-1;tuyau 12" posé;1.234,00;bleu',
        'T-2;Awa;1 500;',
        'T-3;Paul;abc;',
        'T-4;Marie "la Grande";2\u202F000;',
        'T-5;Jean;10;',
        ';;;',
        'T-6;Luc;187 500,50;',
      ].join('\r\n'),
    );
    await statut(
      page,
      '5 ligne(s) importée(s) depuis le fichier CSV. ' +
        '1 ligne(s) refusée(s) : Montant en FCFA entiers, sans décimales (première : ligne 8, colonne « Frais chancellerie »). ' +
        '1 ligne(s) vide(s) ignorée(s). Colonne(s) ignorée(s), sans champ correspondant : « Couleur ». ' +
        '1 valeur(s) illisible(s) laissée(s) vides (première : ligne 4, colonne « Frais chancellerie »).',
    ).waitFor();
    await page.locator('.mavelo-module-compteur', { hasText: /^5 éléments/ }).waitFor();
    await ligne(page, 'tuyau 12" posé').filter({ hasText: '1 234 FCFA' }).waitFor();
    await ligne(page, 'Marie "la Grande"').filter({ hasText: '2 000 FCFA' }).waitFor();

    // Another module's file is refused whole.
    await importer('autre.csv', 'foo;bar;baz\n1;2;3\n');
    await statut(page, /^Impossible de lire ce fichier CSV\. .* Aucune colonne ne correspond aux champs de ce module/).waitFor();
    await page.locator('.mavelo-module-compteur', { hasText: /^5 éléments/ }).waitFor();

    // A long file, stopped while it runs: what was saved stays, and the message says how much.
    const lignes = Array.from({ length: 40_000 }, (_, i) => `L-${i};Habitant ${i};${i % 900}`);
    await importer('long.csv', ['N° registre / acte;Habitant ou Chef de zone;Frais chancellerie', ...lignes].join('\n'));
    const barre = page.locator('.mavelo-progression-csv');
    await barre.waitFor();
    await screenshot(page, 'csv-import-progression-bureau');
    await page.setViewportSize(PHONE);
    await screenshot(page, 'csv-import-progression-telephone');
    await barre.getByRole('button', { name: 'Annuler' }).click();
    const arret = statut(page, /^Import CSV annulé : [\d\s\u202F]+ ligne\(s\) sur 40\s000 enregistrée\(s\) ; elles sont conservées\./);
    await arret.waitFor();
    await page.setViewportSize(DESKTOP);
    const gardees = Number((await arret.textContent())!.split(':')[1].split('ligne')[0].replace(/\D/g, ''));
    expect(gardees).toBeGreaterThan(0);
    expect(gardees).toBeLessThan(40_000);
    await barre.waitFor({ state: 'detached' });
    await page.locator('.mavelo-module-compteur', { hasText: new RegExp(`^${gardees + 5} éléments`) }).waitFor();
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
