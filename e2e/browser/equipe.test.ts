import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { CATALOGUE } from '../../ui/core/catalogue';
import { DESKTOP, PHONE, bancChromium, newPage, screenshot } from '../support/chromium';
import { violationsGraves } from './axe';
import { NOM_BASE } from './module-session';
import { initialiserAppareil, taperPinAuClavier } from './parcours';

const banc = bancChromium();
const PIN_PROPRIETAIRE = '246813';
const dossier = mkdtempSync(join(tmpdir(), 'mavelo-equipe-'));

const info = (page: Page) => page.locator('.mavelo-carte-wifi .mavelo-info');
const ligne = (page: Page, identifiant: string) => page.locator(`.mavelo-equipe-table tbody tr[data-identifiant="${identifiant}"]`);
const laterale = (page: Page) => page.getByRole('navigation', { name: 'Navigation latérale' });

/** The stored account as it is in the database. */
function compteStocke(page: Page, identifiant: string): Promise<Record<string, unknown> | undefined> {
  return page.evaluate(
    async ({ nom, identifiant }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(nom);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const tous = await new Promise<Record<string, unknown>[]>((ok) => {
        const r = db.transaction('comptes').objectStore('comptes').getAll();
        r.onsuccess = () => ok(r.result as Record<string, unknown>[]);
      });
      db.close();
      return tous.find((c) => c.identifiant === identifiant);
    },
    { nom: NOM_BASE, identifiant },
  );
}

async function verrouiller(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Verrouiller la session' }).click();
  await page.getByText('Session verrouillée manuellement.').waitFor();
}

async function ouvrirEquipe(page: Page): Promise<void> {
  await laterale(page).getByRole('button', { name: 'Équipe' }).click();
  await page.getByRole('heading', { name: 'Créer un collaborateur & générer son invitation (15 min)' }).waitFor();
  await page.locator('.mavelo-equipe-table tbody tr').first().waitFor();
}

describe('team accounts on the owner device', () => {
  it('creates a collaborator with an invitation, revokes and restores it, prints the team report, and signs it in as a reader', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page, PIN_PROPRIETAIRE);
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
    await expect.poll(() => page.getByTestId('total-enregistrements').textContent()).toBe('15');
    await ouvrirEquipe(page);
    await expect.poll(() => page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 ');
    await expect.poll(() => page.getByLabel('Nom Wi-Fi').inputValue()).toBe('Wi-Fi Équipe');

    // Missing fields: refused, nothing written.
    const creer = page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' });
    await creer.click();
    await expect
      .poll(() => info(page).textContent())
      .toBe("Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.");

    await page.getByLabel('Nom complet *').fill('Awa Ndinga');
    await page.getByLabel('Identifiant *').fill('  Awa.Lecture ');
    await page.getByLabel('PIN (6 chiffres) *').fill('13a5790');
    await expect.poll(() => page.getByLabel('PIN (6 chiffres) *').inputValue()).toBe('135790');
    await page.getByLabel('Mot de passe *').fill('mbote-2026');
    await page.getByLabel('N° WhatsApp').fill('+242 06 123 45 67');
    await page.getByLabel('Rôle').selectOption('lecteur');
    // Pressed twice: one account.
    await creer.dblclick();
    await expect.poll(() => info(page).textContent()).toMatch(/^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/);
    const rangee = ligne(page, 'awa.lecture');
    await expect.poll(() => rangee.locator('td').allTextContents()).toEqual([
      'awa.lecture', 'Awa Ndinga', 'Lecteur', 'À personnaliser', 'Actif', 'Inviter (15 min)Révoquer',
    ]);
    await expect.poll(() => page.locator('.mavelo-equipe-table tbody tr').count()).toBe(2);
    // The secrets and the identity are emptied; the number, role and Wi-Fi name stay.
    for (const champ of ['Nom complet *', 'Identifiant *', 'PIN (6 chiffres) *', 'Mot de passe *']) {
      await expect.poll(() => page.getByLabel(champ).inputValue(), { message: champ }).toBe('');
    }
    await expect.poll(() => page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 06 123 45 67');
    await expect.poll(() => page.getByLabel('Rôle').inputValue()).toBe('lecteur');

    // The invitation shown: code, link, message and a QR code any reader decodes to the link.
    const code = /Invitation (\d{6})/.exec((await info(page).textContent()) ?? '')![1];
    const lien = `${banc.server.url}/rejoindre-equipe?invite=${code}`;
    await page.getByRole('heading', { name: `Code d'invitation 15 minutes : ${code}` }).waitFor();
    await page.getByText(`Lien exact : ${lien}`).waitFor();
    await expect.poll(() => page.getByLabel("Message d'invitation").textContent()).toContain(`${lien}\nCode d'invitation : *${code}*`);
    const qr = page.getByRole('img', { name: `QR Code invitation ${code}` });
    await expect.poll(() => qr.evaluate((i: HTMLImageElement) => [i.complete && i.naturalWidth > 0, i.width, i.height])).toEqual([true, 176, 176]);
    await qr.screenshot({ path: join(dossier, 'qr.png') });
    expect(execFileSync('zbarimg', ['--raw', '-q', join(dossier, 'qr.png')]).toString().trim()).toBe(lien);
    await page.getByText('Scanner pour rejoindre').waitFor();

    // Copy and send: the link and the message as shown, WhatsApp addressed to the typed number.
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.getByRole('button', { name: 'Copier le lien' }).click();
    await expect.poll(() => info(page).textContent()).toBe("Lien d'invitation exact copié dans le presse-papiers.");
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(lien);
    await page.getByRole('button', { name: "Copier l'invitation" }).click();
    await expect.poll(() => info(page).textContent()).toBe("Message d'invitation copié dans le presse-papiers.");
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toMatch(/^\*MAVELO \| Invitation à rejoindre l'équipe\*\n/);
    const message = await page.evaluate(() => navigator.clipboard.readText());
    expect(message.split('\n')).toHaveLength(18);
    await context.route('https://wa.me/**', (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<title>wa</title>' }));
    const [onglet] = await Promise.all([context.waitForEvent('page'), page.getByRole('button', { name: 'Envoyer sur WhatsApp' }).click()]);
    await onglet.waitForURL(/^https:\/\/wa\.me\//);
    const adresse = new URL(onglet.url());
    expect([adresse.origin + adresse.pathname, adresse.searchParams.get('text')]).toEqual(['https://wa.me/242061234567', message]);
    await onglet.close();
    await expect.poll(() => info(page).textContent()).toBe("WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.");

    // The same identifier in other letter case is refused.
    await page.getByLabel('Nom complet *').fill('Autre Awa');
    await page.getByLabel('Identifiant *').fill('AWA.LECTURE');
    await page.getByLabel('PIN (6 chiffres) *').fill('111111');
    await page.getByLabel('Mot de passe *').fill('secret-2');
    await creer.click();
    await expect.poll(() => info(page).textContent()).toBe('Cet identifiant existe déjà sur cet appareil.');
    await expect.poll(() => page.locator('.mavelo-equipe-table tbody tr').count()).toBe(2);

    // The owner checks the code by hand; a second check finds it used.
    const champCode = page.getByLabel("Code d'invitation à vérifier");
    await champCode.fill(code);
    await page.getByRole('button', { name: "Valider l'invitation" }).click();
    await expect
      .poll(() => info(page).textContent())
      .toBe(`Invitation ${code} vérifiée et validée pour Awa Ndinga (awa.lecture). Ce collaborateur peut se connecter.`);
    await expect.poll(() => champCode.inputValue()).toBe('');
    await champCode.fill(code);
    await page.getByRole('button', { name: "Valider l'invitation" }).click();
    await expect.poll(() => info(page).textContent()).toBe('Cette invitation a déjà été utilisée.');

    for (const theme of ['clair', 'sombre'] as const) {
      await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), theme);
      await expect.poll(() => violationsGraves(page), { message: theme }).toEqual([]);
      await screenshot(page, `equipe-bureau-${theme}`);
    }
    await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'clair'));

    // Revoked: the row says so, and the account cannot unlock this device.
    const avant = await compteStocke(page, 'awa.lecture');
    expect(avant).toMatchObject({ actif: true, premier_acces: true, role: 'lecteur' });
    await rangee.getByRole('button', { name: 'Révoquer' }).dblclick();
    await expect.poll(() => info(page).textContent()).toBe('Accès de awa.lecture révoqué immédiatement.');
    await expect.poll(() => rangee.locator('td').allTextContents()).toEqual([
      'awa.lecture', 'Awa Ndinga', 'Lecteur', 'À personnaliser', 'Révoqué', 'Réactiver',
    ]);
    await verrouiller(page);
    await page.getByLabel('Compte *').fill('awa.lecture');
    await taperPinAuClavier(page, '135790');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByText('Ce compte a été révoqué par le Propriétaire.').waitFor();
    await page.getByLabel('Compte *').fill('proprietaire');
    await page.getByLabel('Code PIN (6 chiffres) *').fill(PIN_PROPRIETAIRE);
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await ouvrirEquipe(page);

    // Restored: everything but the status is as it was.
    await rangee.getByRole('button', { name: 'Réactiver' }).click();
    await expect.poll(() => info(page).textContent()).toBe('Compte awa.lecture réactivé.');
    await expect.poll(() => compteStocke(page, 'awa.lecture')).toEqual(avant);

    // The team report in the A4 viewer, saved as a PDF that reads back.
    await page.getByRole('button', { name: 'Aperçu & PDF A4' }).click();
    const v = page.getByRole('dialog', { name: "Visualiseur PDF A4 : État des accès d'équipe & partage Wi-Fi local" });
    await v.getByText('Page 1 sur 1', { exact: true }).waitFor();
    await screenshot(page, 'equipe-rapport-bureau');
    const [telechargement] = await Promise.all([page.waitForEvent('download'), v.getByRole('button', { name: 'Enregistrer PDF' }).click()]);
    expect(telechargement.suggestedFilename()).toBe('Equipe-WiFi-cvr-portrait.pdf');
    const texte = execFileSync('pdftotext', ['-layout', (await telechargement.path())!, '-']).toString();
    expect(texte).toMatch(/Serveur Wi-Fi local arrêté/);
    expect(texte).toMatch(/awa\.lecture\s+Awa Ndinga\s+Lecteur\s+À personnaliser\s+Actif/);
    expect(texte).toMatch(/proprietaire\s+.*Propriétaire\s+—\s+Actif/);
    await page.keyboard.press('Escape');
    await v.waitFor({ state: 'detached' });

    // Phone width: the same screen, then the reader signs in on this device.
    await page.setViewportSize(PHONE);
    await page.getByRole('heading', { name: 'Créer un collaborateur & générer son invitation (15 min)' }).waitFor();
    // A new invitation from the accounts list; the earlier one stays in the stored list.
    await rangee.getByRole('button', { name: 'Inviter (15 min)' }).click();
    await expect.poll(() => info(page).textContent()).toMatch(/^Nouvelle invitation 15 minutes générée pour Awa Ndinga : code \d{6}\.$/);
    const nouveau = /code (\d{6})/.exec((await info(page).textContent()) ?? '')![1];
    await page.getByRole('img', { name: `QR Code invitation ${nouveau}` }).waitFor();
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await screenshot(page, 'equipe-telephone');
    await page.setViewportSize(DESKTOP);
    await laterale(page).waitFor();
    await verrouiller(page);
    await page.locator('select#mavelo-connexion-compte').selectOption('awa.lecture');
    await page.getByLabel('Code PIN (6 chiffres) *').fill('135790');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await page.getByText('Awa Ndinga (Lecteur)').first().waitFor();
    for (const entree of ['Équipe', 'Audit']) {
      await expect.poll(() => laterale(page).getByRole('button', { name: entree, exact: true }).count(), { message: entree }).toBe(0);
    }
    await expect.poll(() => page.getByRole('button', { name: /Paramètres/ }).count()).toBe(0);
    const m1 = CATALOGUE[0];
    await laterale(page).getByRole('button', { name: m1.nom }).click();
    await page.getByRole('heading', { name: m1.nom }).waitFor();
    await page.locator('.mavelo-module-compteur', { hasText: /· Lecture seule$/ }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: `Ajouter ${m1.objetCentral}` }).count()).toBe(0);
    await expect.poll(() => page.getByRole('button', { name: /Supprimer/ }).count()).toBe(0);
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
