import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, bancChromium, screenshot } from '../support/chromium';
import { MSG_PHRASES_DIFFERENTES } from '../../ui/security/sauvegardeChiffree';
import { violationsGraves } from './axe';
import { ouvrirConnecte } from './module-session';
import { horsDeVue } from './parcours';

const banc = bancChromium();
const dossier = mkdtempSync(join(tmpdir(), 'mavelo-parametres-'));

/** A real image file written by ImageMagick. */
function image(nom: string, ...args: string[]): string {
  const chemin = join(dossier, nom);
  execFileSync('convert', [...args, chemin]);
  return chemin;
}

async function ouvrirParametres(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Paramètres' }).first().click();
  await page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();
}

const statut = (page: Page, texte: string | RegExp) =>
  page.locator('.mavelo-parametres > .mavelo-panneau-message > span', { hasText: texte });

/** Saves the PDF of a record sheet of the first module and lists its images with pdfimages. */
async function imagesDuProchainPdf(page: Page): Promise<string[]> {
  await page.getByRole('button', { name: 'Accueil' }).first().click();
  await page.locator('.mavelo-compteur[data-module="module1"]').click();
  await page.locator('.mavelo-etat-liste', { hasText: 'Chargement' }).waitFor({ state: 'detached' });
  await page.locator('.mavelo-tableau tbody tr').first().getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByRole('button', { name: 'Aperçu & PDF A4' }).click();
  const v = page.getByRole('dialog', { name: /^Visualiseur PDF A4/ });
  await v.getByText('Page 1 sur 1', { exact: true }).waitFor();
  const [telechargement] = await Promise.all([page.waitForEvent('download'), v.getByRole('button', { name: 'Enregistrer PDF' }).click()]);
  const chemin = join(dossier, `doc-${Date.now()}.pdf`);
  writeFileSync(chemin, await readFile((await telechargement.path())!));
  await page.keyboard.press('Escape');
  await v.waitFor({ state: 'detached' });
  const lignes = execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8' }).trim().split('\n').slice(2);
  // Soft masks (transparency) are listed beside their image: count the images.
  return lignes.filter((l) => l.split(/\s+/)[3] === 'image');
}

describe('settings screen', () => {
  it('shows the mentions of the chosen country, and the visuals on the next PDF until back to handwriting', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await ouvrirParametres(page);
    await page.getByRole('button', { name: 'Générer des exemples' }).click();
    await statut(page, / exemples créés\.$/).waitFor();

    await page.getByLabel('Pays & devise').selectOption({ label: 'Sénégal (+221 — FCFA)' });
    await expect.poll(() => page.getByLabel('Mentions en-tête A4').inputValue()).toBe('Sénégal\nDevise : FCFA (XOF)');
    await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
    await statut(page, 'Identité et préférences documentaires enregistrées.').waitFor();

    // Not an image: refused, nothing stored.
    const texte = join(dossier, 'faux.png');
    writeFileSync(texte, 'ceci est un texte');
    await page.getByLabel('Importer mon logo').setInputFiles(texte);
    await statut(page, 'Impossible de charger ce fichier image.').waitFor();
    await expect.poll(() => page.getByLabel('Afficher mon logo sur les PDF').isChecked()).toBe(false);

    // A name typed but not saved goes with the next visual change.
    await page.getByLabel('Entreprise *').fill('Comité Médina');
    await page.getByLabel('Importer mon logo').setInputFiles(image('logo.png', '-size', '120x60', 'xc:#1D3F91'));
    await statut(page, 'Visuel importé et activé pour vos documents A4.').waitFor();
    await page.getByRole('img', { name: 'Logo importé' }).waitFor();
    await expect.poll(() => page.getByLabel('Afficher mon logo sur les PDF').isChecked()).toBe(true);
    // A WebP signature is redrawn as PNG, so the documents can draw it too.
    await page.getByLabel('Importer ma signature').setInputFiles(image('signature.webp', '-size', '200x80', 'xc:#B42318'));
    await page.getByRole('img', { name: 'Signature importée' }).waitFor();
    await expect.poll(() => page.getByRole('img', { name: 'Signature importée' }).getAttribute('src')).toMatch(/^data:image\/png;base64,/);
    await screenshot(page, 'parametres-visuels-bureau');

    const avecVisuels = await imagesDuProchainPdf(page);
    expect(avecVisuels).toHaveLength(2);

    await ouvrirParametres(page);
    await page.getByRole('button', { name: 'Retour au manuscrit' }).click();
    await statut(page, /^Retour au manuscrit activé/).waitFor();
    const sansSignature = await imagesDuProchainPdf(page);
    expect(sansSignature).toHaveLength(1);
    // The identity stored carries the country and both images, the switches as last set.
    const stockee = await page.evaluate(
      () =>
        new Promise<Record<string, unknown>>((ok) => {
          const r = indexedDB.open('mavelo_com_mavelo_civora');
          r.onsuccess = () => {
            const g = r.result.transaction('parametres').objectStore('parametres').get('structure');
            g.onsuccess = () => ok(g.result.valeur);
          };
        }),
    );
    expect(stockee).toMatchObject({
      nomOrganisme: 'Comité Médina',
      paysCode: 'SN',
      afficherLogo: true,
      apposerSignature: false,
      apposerCachet: false,
    });
    expect(typeof stockee.signatureDataUrl).toBe('string');

    // A phone photo (8160 × 6120, beyond what is decoded in full) is decoded reduced and kept
    // at 600 pixels on its long side, still a JPEG.
    await ouvrirParametres(page);
    await page.getByLabel('Importer mon cachet').setInputFiles(image('cachet.jpg', '-size', '8160x6120', 'xc:#B42318', '-quality', '85'));
    await statut(page, 'Visuel importé et activé pour vos documents A4.').waitFor();
    const cachet = page.getByRole('img', { name: 'Cachet importé' });
    await expect
      .poll(() => cachet.evaluate((i: HTMLImageElement) => [i.naturalWidth, i.naturalHeight, i.src.slice(0, 23)]))
      .toEqual([600, 450, 'data:image/jpeg;base64,']);
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('applies the field height to every input at once and keeps it after a reload', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await ouvrirParametres(page);
    const curseur = page.getByLabel(/^Hauteur \(/);
    await curseur.fill('50');
    await page.getByText('Hauteur (50 px)').waitFor();
    const hauteurs = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('.mavelo-champ input[type="text"], .mavelo-champ select')].map(
          (e) => e.getBoundingClientRect().height,
        ),
      );
    await expect.poll(async () => [...new Set(await hauteurs())]).toEqual([50]);
    await page.reload();
    await ouvrirParametres(page);
    await page.getByText('Hauteur (50 px)').waitFor();
    await expect.poll(async () => [...new Set(await hauteurs())]).toEqual([50]);
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('restores an exported backup after the records were cleared', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await ouvrirParametres(page);
    await page.getByRole('button', { name: 'Générer des exemples' }).click();
    const cree = statut(page, / exemples créés\.$/);
    await cree.waitFor();
    // Pressed at the foot of the screen, answered in the panel at its top: brought into sight.
    await expect.poll(() => horsDeVue(cree)).toBe(0);
    const nombre = Number((await cree.textContent())?.split(' ')[0]);
    expect(nombre).toBeGreaterThan(0);

    const dialogue = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    // "Back" closes the dialog first and stays on the screen, even pressed as the dialog comes
    // into the page, before it is painted.
    await page.evaluate(() => {
      const observateur = new MutationObserver(() => {
        if (!document.querySelector('[data-mavelo-dialogue-sauvegarde]')) return;
        observateur.disconnect();
        document.body.dataset.retourEnvoye = 'oui';
        window.dispatchEvent(new Event('mavelo-back'));
      });
      observateur.observe(document.body, { childList: true, subtree: true });
    });
    await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
    await page.locator('body[data-retour-envoye="oui"]').waitFor({ state: 'attached' });
    await dialogue.waitFor({ state: 'detached' });
    await page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();

    await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
    await dialogue.getByRole('heading', { name: 'Exporter une sauvegarde chiffrée' }).waitFor();
    await dialogue.getByLabel('Phrase secrète *', { exact: true }).fill('12345');
    await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    await dialogue.getByText('La phrase secrète doit contenir au moins 6 caractères.').waitFor();
    await dialogue.getByLabel('Phrase secrète *', { exact: true }).fill('baobab-2026');
    await dialogue.getByLabel('Confirmez la phrase secrète *').fill('baobab-2062');
    await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    await dialogue.getByText(MSG_PHRASES_DIFFERENTES).waitFor();
    await dialogue.getByLabel('Confirmez la phrase secrète *').fill('baobab-2026');
    let telechargements = 0;
    page.on('download', () => telechargements++);
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      // Pressed twice: one file.
      dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).dblclick(),
    ]);
    expect(telechargement.suggestedFilename()).toMatch(/^cvr-sauvegarde-\d{13}\.mavelo\.json$/);
    await statut(page, /^Sauvegarde chiffrée AES-256-GCM créée\. /).waitFor();
    await dialogue.waitFor({ state: 'detached' });
    expect(telechargements).toBe(1);
    const fichier = join(dossier, telechargement.suggestedFilename());
    writeFileSync(fichier, await readFile((await telechargement.path())!));

    // Before the passphrase, the dialog says what a restore replaces: here the samples.
    await page.getByLabel('Fichier de sauvegarde à restaurer').setInputFiles(fichier);
    const avertissement = dialogue.getByRole('note');
    await avertissement.getByText(`(${nombre} fiche(s) en tout)`, { exact: false }).waitFor();
    await avertissement
      .getByRole('listitem')
      .filter({ hasText: /^Délégation : 3 fiche\(s\) actuellement$/ })
      .waitFor();
    await screenshot(page, 'parametres-restauration-bureau');
    await page.setViewportSize(PHONE);
    await screenshot(page, 'parametres-restauration-telephone');
    await page.setViewportSize(DESKTOP);
    await dialogue.getByRole('button', { name: 'Annuler' }).click();
    await dialogue.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Effacer les exemples' }).click();
    await statut(page, `${nombre} exemples supprimés (vos fiches réelles sont préservées).`).waitFor();

    await page.getByLabel('Fichier de sauvegarde à restaurer').setInputFiles(fichier);
    await dialogue.getByRole('heading', { name: 'Restaurer une sauvegarde chiffrée' }).waitFor();
    await avertissement.getByText('(0 fiche(s) en tout)', { exact: false }).waitFor();
    await dialogue.getByLabel('Phrase secrète *', { exact: true }).fill('mauvaise-phrase');
    await dialogue.getByRole('button', { name: 'Déchiffrer le fichier' }).click();
    const refus = dialogue.getByText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.');
    await refus.waitFor();
    // The refusal is red, not the grey of the explanation above it.
    await expect.poll(() => refus.evaluate((e) => getComputedStyle(e).color)).toBe('rgb(220, 38, 38)');
    await page.setViewportSize(PHONE);
    await screenshot(page, 'parametres-restauration-refus-telephone');
    await page.setViewportSize(DESKTOP);
    await dialogue.getByLabel('Phrase secrète *', { exact: true }).fill('baobab-2026');
    await dialogue.getByRole('button', { name: 'Déchiffrer le fichier' }).click();
    // Once decrypted, the file's own counts show beside the current ones, and nothing is replaced yet.
    const contenuFichier = dialogue.getByRole('note', { name: 'Contenu du fichier' });
    await contenuFichier.getByText(`Le fichier contient : ${nombre} fiche(s) en tout`).waitFor();
    await contenuFichier
      .getByRole('listitem')
      .filter({ hasText: /^Délégation : 3 fiche\(s\) dans le fichier$/ })
      .waitFor();
    await avertissement.first().getByText('(0 fiche(s) en tout)', { exact: false }).waitFor();
    await page.setViewportSize(PHONE);
    await screenshot(page, 'parametres-restauration-contenu-telephone');
    await page.setViewportSize(DESKTOP);
    await dialogue.getByRole('button', { name: 'Annuler' }).click();
    await dialogue.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Accueil' }).first().click();
    await page.locator('.mavelo-compteur[data-module="module1"]', { hasText: '0' }).waitFor();
    await page.getByRole('button', { name: 'Paramètres' }).first().click();

    await page.getByLabel('Fichier de sauvegarde à restaurer').setInputFiles(fichier);
    await dialogue.getByLabel('Phrase secrète *', { exact: true }).fill('baobab-2026');
    await dialogue.getByRole('button', { name: 'Déchiffrer le fichier' }).click();
    await contenuFichier.getByText(`Le fichier contient : ${nombre} fiche(s) en tout`).waitFor();
    await dialogue.getByRole('button', { name: 'Confirmer la restauration' }).click();
    await statut(page, `Sauvegarde restaurée : 5 module(s), ${nombre} fiche(s).`).waitFor();

    await page.getByRole('button', { name: 'Accueil' }).first().click();
    await page.locator('.mavelo-compteur[data-module="module1"]').click();
    await page.locator('.mavelo-etat-liste', { hasText: 'Chargement' }).waitFor({ state: 'detached' });
    await page.locator('.mavelo-tableau tbody tr').first().waitFor();

    // The data replaced were kept: undoing the restore puts them back (here, no record at all).
    await page.getByRole('button', { name: 'Paramètres' }).first().click();
    const retour = page.getByRole('region', { name: 'Annuler la dernière restauration' });
    await retour.getByRole('button', { name: 'Annuler la restauration' }).click();
    await statut(page, /^Restauration annulée : les données d'avant la restauration sont revenues \(0 fiche\(s\)\)\.$/).waitFor();
    await retour.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Accueil' }).first().click();
    await page.locator('.mavelo-compteur[data-module="module1"]', { hasText: '0' }).waitFor();
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('is out of reach of a manager', async () => {
    const { context, page } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP, 'gestionnaire');
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Paramètres' }).count()).toBe(0);
    await page.evaluate(() => window.dispatchEvent(new Event('mavelo-back')));
    await expect.poll(() => page.getByText('Identité de votre entreprise et documents A4').count()).toBe(0);
    await context.close();
  });

  it.each([
    ['clair', 'bureau', DESKTOP],
    ['sombre', 'telephone', PHONE],
    ['sombre', 'bureau-sombre', DESKTOP],
    ['clair', 'telephone-clair', PHONE],
  ] as const)('has no serious accessibility finding in the %s theme (%s)', async (theme, nom, taille) => {
    const { context, page } = await ouvrirConnecte(banc.browser, banc.server.url, taille);
    await page.evaluate((t) => localStorage.setItem('mavelo-theme', t), theme);
    await page.reload();
    await page.waitForSelector(`.mavelo-shell`);
    await ouvrirParametres(page);
    await screenshot(page, `parametres-${nom}`);
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
    await page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' }).waitFor();
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await context.close();
  });
});
