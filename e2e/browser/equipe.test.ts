import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { CATALOGUE } from '../../ui/core/catalogue';
import { ROLE_COLLABORATEUR_DEFAUT } from '../../ui/team/roles';
import { DESKTOP, PHONE, bancChromium, newPage, screenshot } from '../support/chromium';
import { violationsGraves } from './axe';
import { NOM_BASE } from './module-session';
import { initialiserAppareil, taperPinAuClavier } from './parcours';

const banc = bancChromium();
const PIN_PROPRIETAIRE = '246813';
const dossier = mkdtempSync(join(tmpdir(), 'mavelo-equipe-'));

// The screen shows one message at a time, beside the control that caused it.
const info = (page: Page) => page.locator('.mavelo-ecran-equipe .mavelo-info');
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

const ADRESSE_PARTAGE = 'http://192.0.2.15:47820';

/**
 * A stand-in for the desktop host's sharing commands, installed before the page loads. The test
 * reads and steers it through `window.__partageEssai`: what the next pull hands over, and the
 * links handed to the host to open.
 */
function installerHotePartage(adresse: string): void {
  interface Essai {
    actif: boolean;
    tirage: unknown;
    liens: string[];
    snapshots: number;
    /** What the sharing status reports of damaged server files, once sharing runs. */
    illisibles: unknown;
  }
  const essai: Essai = { actif: false, tirage: null, liens: [], snapshots: 0, illisibles: null };
  const etat = () =>
    JSON.stringify({
      actif: essai.actif,
      ip: '192.0.2.15',
      port: 47820,
      url_base: essai.actif ? adresse : '',
      sessions: [],
      revision: 1,
      ...(essai.actif && essai.illisibles ? { fichiers_illisibles: essai.illisibles } : {}),
    });
  Object.assign(window, {
    __partageEssai: essai,
    __MAVELO_HOST__: {
      invoke: async (commande: string, args: Record<string, unknown> = {}) => {
        switch (commande) {
          case 'etat_serveur_wifi':
            return etat();
          case 'demarrer_serveur_wifi':
            essai.actif = true;
            return etat();
          case 'arreter_serveur_wifi':
            essai.actif = false;
            return '{"ok":true}';
          case 'maj_snapshot_wifi':
            essai.snapshots++;
            return '{"ok":true,"revision":2}';
          case 'tirer_mutations_wifi': {
            const tirage = essai.tirage ?? { mutations: [], sessions: [], revision: 1, comptes_maj: null, invitations_maj: null };
            essai.tirage = null;
            return JSON.stringify(tirage);
          }
          case 'ouvrir_url_externe':
            essai.liens.push(String(args.url));
            return '{"ok":true}';
          default:
            // Other sharing steps answer plainly; nothing else is offered by this stand-in.
            if (commande.includes('wifi')) return '{"ok":true}';
            throw `Commande indisponible : ${commande}`;
        }
      },
    },
  });
}

const essai = <T>(
  page: Page,
  lire: (e: { actif: boolean; tirage: unknown; liens: string[]; snapshots: number; illisibles: unknown }) => T,
): Promise<T> => page.evaluate(`(${lire.toString()})(window.__partageEssai)`) as Promise<T>;

/** The stored invitation list. */
function invitationsStockees(page: Page): Promise<{ code: string; lien_local: string }[]> {
  return page.evaluate(async (nom) => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open(nom);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const entree = await new Promise<{ valeur?: { code: string; lien_local: string }[] } | undefined>((ok) => {
      const r = db.transaction('meta').objectStore('meta').get('invitations_equipe');
      r.onsuccess = () => ok(r.result as { valeur?: { code: string; lien_local: string }[] } | undefined);
    });
    db.close();
    return (entree?.valeur ?? []).map((i) => ({ code: i.code, lien_local: i.lien_local }));
  }, NOM_BASE);
}

/** How far each button of the accounts table reaches past the viewport's right edge (0 when none does). */
function debordementComptes(page: Page): Promise<number> {
  return page.evaluate(() => {
    const largeur = document.documentElement.clientWidth;
    const boutons = [...document.querySelectorAll('.mavelo-equipe-table button, .mavelo-equipe-table .mavelo-equipe-badge')];
    return Math.max(0, ...boutons.map((b) => Math.ceil(b.getBoundingClientRect().right - largeur)));
  });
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
    await expect
      .poll(() => info(page).textContent())
      .toMatch(/^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/);
    const rangee = ligne(page, 'awa.lecture');
    await expect
      .poll(() => rangee.locator('td').allTextContents())
      .toEqual(['awa.lecture', 'Awa Ndinga', 'Lecteur', 'À personnaliser', 'Actif', 'Inviter (15 min)Révoquer']);
    await expect.poll(() => page.locator('.mavelo-equipe-table tbody tr').count()).toBe(2);
    // The secrets and the identity are emptied, the role is back to the default; the number and Wi-Fi name stay.
    for (const champ of ['Nom complet *', 'Identifiant *', 'PIN (6 chiffres) *', 'Mot de passe *']) {
      await expect.poll(() => page.getByLabel(champ).inputValue(), { message: champ }).toBe('');
    }
    await expect.poll(() => page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 06 123 45 67');
    await expect.poll(() => page.getByLabel('Rôle').inputValue()).toBe(ROLE_COLLABORATEUR_DEFAUT);

    // Sharing is off: the code alone, and a word on when the link and QR code come; nothing a
    // phone could not open is offered.
    const code = /Invitation (\d{6})/.exec((await info(page).textContent()) ?? '')![1];
    const carte = page.locator('.mavelo-equipe-invitation');
    await carte.getByRole('heading', { name: `Code d'invitation 15 minutes : ${code}` }).waitFor();
    await carte
      .getByText(
        /^Le lien et le QR Code de cette invitation apparaîtront ici dès que le partage Wi-Fi local sera actif : activez-le en haut de cet écran\.$/,
      )
      .waitFor();
    // The confirmation sits in the invitation card it speaks of.
    await carte
      .locator('.mavelo-info')
      .filter({ hasText: `Invitation ${code} valable 15 minutes prête.` })
      .waitFor();
    for (const nom of ['Copier le lien', "Copier l'invitation", 'Envoyer sur WhatsApp']) {
      await expect.poll(() => carte.getByRole('button', { name: nom }).count(), { message: nom }).toBe(0);
    }
    await expect.poll(() => carte.getByRole('img').count()).toBe(0);
    await expect.poll(() => page.getByText('Lien exact :').count()).toBe(0);

    // The same identifier in other letter case is refused.
    await page.getByLabel('Nom complet *').fill('Autre Awa');
    await page.getByLabel('Identifiant *').fill('AWA.LECTURE');
    await page.getByLabel('PIN (6 chiffres) *').fill('111111');
    await page.getByLabel('Mot de passe *').fill('secret-2');
    await creer.click();
    await expect.poll(() => info(page).textContent()).toBe('Cet identifiant existe déjà sur cet appareil.');
    await expect.poll(() => page.locator('.mavelo-equipe-table tbody tr').count()).toBe(2);

    // The owner checks the code by hand, twice: checking leaves it for the phone to use.
    const champCode = page.getByLabel("Code d'invitation à vérifier");
    for (let fois = 0; fois < 2; fois++) {
      await champCode.fill(code);
      await page.getByRole('button', { name: "Valider l'invitation" }).click();
      await expect.poll(() => champCode.inputValue()).toBe('');
      await expect
        .poll(() => info(page).textContent())
        .toBe(`Invitation ${code} vérifiée et validée pour Awa Ndinga (awa.lecture). Ce collaborateur peut se connecter.`);
    }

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
    // Said on the line right under the account's row.
    await expect
      .poll(() => rangee.evaluate((tr) => tr.nextElementSibling?.textContent ?? ''))
      .toBe('Accès de awa.lecture révoqué immédiatement.');
    await screenshot(page, 'equipe-revocation-bureau');
    await expect
      .poll(() => rangee.locator('td').allTextContents())
      .toEqual(['awa.lecture', 'Awa Ndinga', 'Lecteur', 'À personnaliser', 'Révoqué', 'Réactiver']);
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
    expect(telechargement.suggestedFilename()).toMatch(/^Equipe-WiFi-cvr-portrait-\d{4}-\d{2}-\d{2}\.pdf$/);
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
    await page.getByRole('heading', { name: `Code d'invitation 15 minutes : ${nouveau}` }).waitFor();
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

  it('holds the link back until sharing runs, sends WhatsApp only to a typed number, and shows account changes a pull brings', async () => {
    const { context, page } = await newPage(banc.browser, DESKTOP);
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.addInitScript(installerHotePartage, ADRESSE_PARTAGE);
    await page.goto(`${banc.server.url}/`);
    await initialiserAppareil(page, PIN_PROPRIETAIRE);
    await ouvrirEquipe(page);

    // Created while sharing is off, with the number field left at its dialling code.
    await page.getByLabel('Nom complet *').fill('Kofi Mensah');
    await page.getByLabel('Identifiant *').fill('kofi');
    await page.getByLabel('PIN (6 chiffres) *').fill('246810');
    await page.getByLabel('Mot de passe *').fill('kofi-2026');
    await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
    const carte = page.locator('.mavelo-equipe-invitation');
    await carte
      .locator('.mavelo-info')
      .filter({ hasText: /^Collaborateur créé/ })
      .waitFor();
    const code = /Invitation (\d{6})/.exec((await info(page).textContent()) ?? '')![1];
    await carte.getByText(/^Le lien et le QR Code de cette invitation apparaîtront ici/).waitFor();
    await expect.poll(() => invitationsStockees(page)).toEqual([{ code, lien_local: '' }]);

    // Sharing starts: the invitation on display and the stored one take the server's address.
    // The server found its pending-changes file damaged and kept it aside: the owner is told where.
    const misDeCote = '/home/delegue/.local/share/com.mavelo.civora/wifi_pending.illisible-2026-01-31-080509.json';
    await page.evaluate((chemin) => {
      (window as unknown as { __partageEssai: { illisibles: unknown } }).__partageEssai.illisibles = [
        { fichier: 'wifi_pending.json', mis_de_cote: chemin, le_ms: 1769846709042 },
      ];
    }, misDeCote);
    await page.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).click();
    await page
      .locator('.mavelo-carte-wifi .mavelo-info')
      .filter({ hasText: `Partage Wi-Fi local actif sur ${ADRESSE_PARTAGE}.` })
      .waitFor();
    await page
      .locator('.mavelo-carte-wifi')
      .getByRole('alert')
      .filter({
        hasText: `Le fichier wifi_pending.json du partage Wi-Fi était illisible au démarrage du partage ; il a été conservé tel quel sous « ${misDeCote} ».`,
      })
      .waitFor();
    const lien = `${ADRESSE_PARTAGE}/rejoindre-equipe?invite=${code}`;
    await carte.getByText(`Lien exact : ${lien}`).waitFor();
    await expect.poll(() => invitationsStockees(page)).toEqual([{ code, lien_local: lien }]);
    const qr = carte.getByRole('img', { name: `QR Code invitation ${code}` });
    await expect
      .poll(() => qr.evaluate((i: HTMLImageElement) => [i.complete && i.naturalWidth > 0, i.width, i.height]))
      .toEqual([true, 176, 176]);
    await qr.screenshot({ path: join(dossier, 'qr-partage.png') });
    expect(
      execFileSync('zbarimg', ['--raw', '-q', join(dossier, 'qr-partage.png')])
        .toString()
        .trim(),
    ).toBe(lien);
    await expect.poll(() => carte.getByLabel("Message d'invitation").textContent()).toContain(`${lien}\nCode d'invitation : *${code}*`);

    // Copy: the link and the message as shown, confirmed in the card.
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await carte.getByRole('button', { name: 'Copier le lien' }).click();
    await carte.locator('.mavelo-info').filter({ hasText: "Lien d'invitation exact copié dans le presse-papiers." }).waitFor();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(lien);
    await carte.getByRole('button', { name: "Copier l'invitation" }).click();
    await carte.locator('.mavelo-info').filter({ hasText: "Message d'invitation copié dans le presse-papiers." }).waitFor();
    const message = await page.evaluate(() => navigator.clipboard.readText());
    expect(message.split('\n')).toHaveLength(18);

    // WhatsApp without a typed number asks for one and sends nothing; then goes to that number only.
    const envoyer = carte.getByRole('button', { name: 'Envoyer sur WhatsApp' });
    await envoyer.click();
    await carte
      .locator('.mavelo-info')
      .filter({ hasText: "Saisissez le numéro WhatsApp du collaborateur : l'invitation n'est envoyée qu'au numéro que vous indiquez." })
      .waitFor();
    const numero = carte.getByLabel('N° WhatsApp du collaborateur');
    await expect.poll(() => numero.evaluate((c) => c === document.activeElement)).toBe(true);
    await expect.poll(() => numero.inputValue()).toBe('+242 ');
    // Pressed again with the dialling code alone: still nothing sent (the one link below is the typed number's).
    await envoyer.click();
    await numero.fill('+242 06 555 44 33');
    await envoyer.click();
    await expect.poll(() => essai(page, (e) => e.liens)).toHaveLength(1);
    const adresse = new URL((await essai(page, (e) => e.liens))[0]);
    expect([adresse.origin + adresse.pathname, adresse.searchParams.get('text')]).toEqual(['https://wa.me/242065554433', message]);
    await carte
      .locator('.mavelo-info')
      .filter({ hasText: "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp." })
      .waitFor();

    await screenshot(page, 'equipe-partage-bureau');
    await page.setViewportSize(PHONE);
    await carte.scrollIntoViewIfNeeded();
    await screenshot(page, 'equipe-partage-telephone');
    await page.setViewportSize(DESKTOP);

    // The collaborator finished first access on the server: the next pull brings the account
    // back and the open table shows it, without leaving the screen.
    const rangee = ligne(page, 'kofi');
    await expect.poll(() => rangee.locator('td').nth(3).textContent()).toBe('À personnaliser');
    const stocke = (await compteStocke(page, 'kofi'))!;
    await page.evaluate((c) => {
      (window as unknown as { __partageEssai: { tirage: unknown } }).__partageEssai.tirage = {
        mutations: [],
        sessions: [],
        revision: 2,
        comptes_maj: [{ ...c, premier_acces: false, sel_hex: 'ab12', pin_hash_hex: 'cd34', mot_de_passe_hash_hex: 'ef56' }],
        invitations_maj: null,
      };
    }, stocke);
    await expect.poll(() => rangee.locator('td').nth(3).textContent()).toBe('Personnalisé');
    await expect.poll(() => compteStocke(page, 'kofi')).toMatchObject({ premier_acces: false, pin_hash_hex: 'cd34' });

    // Revoked, its code is not passed as valid by the manual check.
    await rangee.getByRole('button', { name: 'Révoquer' }).click();
    await expect.poll(() => rangee.evaluate((tr) => tr.nextElementSibling?.textContent ?? '')).toBe('Accès de kofi révoqué immédiatement.');
    await page.getByLabel("Code d'invitation à vérifier").fill(code);
    await page.getByRole('button', { name: "Valider l'invitation" }).click();
    const verification = page.locator('section', {
      has: page.getByRole('heading', { name: "Vérifier un code d'invitation (15 minutes)" }),
    });
    await verification
      .locator('.mavelo-info')
      .filter({
        hasText: `Invitation ${code} non validée : le compte kofi est révoqué. Réactivez-le dans « Comptes de l'équipe » pour qu'il puisse se connecter.`,
      })
      .waitFor();

    // Phone width: every account card keeps its badges and actions inside the screen.
    await page.setViewportSize(PHONE);
    await rangee.scrollIntoViewIfNeeded();
    await expect.poll(() => debordementComptes(page)).toBe(0);
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await screenshot(page, 'equipe-comptes-telephone');
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
