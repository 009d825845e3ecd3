// The office on its Wi-Fi: the owner's real window shares its registers, a phone's browser
// joins over plain http on the office address (not a secure context), works online and
// offline, and every accepted change reaches the owner's database once, even across a crash.
import { pbkdf2Sync, randomUUID } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { CATALOGUE } from '../../ui/core/catalogue';
import { TEXTES_REJOINDRE } from '../../ui/team/textesCollaborateur';
import { launchChromium, PHONE, screenshot } from '../support/chromium';
import { DesktopApp, ecranXvfb } from '../support/desktop';
import { AIDES, attendre, initialiserAvecExemples } from './parcours';

const banc = ecranXvfb();
const M = CATALOGUE[0];
const PIN_PROPRIETAIRE = '246813';
const CODE = '482913';
const SEL = '0f1e2d3c4b5a69788796a5b4c3d2e1f0';
const hash = (secret: string) => pbkdf2Sync(secret, Buffer.from(SEL, 'hex'), 600_000, 32, 'sha256').toString('hex');

// Reads a whole store of the owner's database from inside its page.
const LIRE = `const lire = (store) => new Promise((ok, ko) => {
  const r = indexedDB.open('mavelo_com_mavelo_civora');
  r.onerror = () => ko(r.error);
  r.onsuccess = () => {
    const db = r.result;
    const q = db.transaction(store).objectStore(store).getAll();
    q.onsuccess = () => { db.close(); ok(q.result); };
    q.onerror = () => ko(q.error);
  };
});`;

/** The collaborator account and its invitation, as the team screen stores them. */
async function creerCollaborateur(app: DesktopApp): Promise<void> {
  const compte = {
    id: 'c-kofi',
    identifiant: 'kofi',
    nom_affiche: 'Kofi',
    nom_complet: 'Kofi Mensah',
    role: 'gestionnaire',
    sel_hex: SEL,
    pin_hash_hex: hash('135790'),
    mot_de_passe_hash_hex: hash('depart1'),
    actif: true,
    premier_acces: true,
    cree_le: new Date().toISOString(),
  };
  const invitation = {
    code: CODE,
    statut: 'active',
    collaborateur_id: 'c-kofi',
    identifiant: 'kofi',
    expire_le_ms: Date.now() + 15 * 60_000,
  };
  await app.run(
    `const [compte, invitation] = args;
    await new Promise((ok, ko) => {
      const r = indexedDB.open('mavelo_com_mavelo_civora');
      r.onerror = () => ko(r.error);
      r.onsuccess = () => {
        const db = r.result;
        const tx = db.transaction(['comptes', 'meta'], 'readwrite');
        tx.objectStore('comptes').put(compte);
        tx.objectStore('meta').put({ cle: 'invitations_equipe', valeur: [invitation] });
        tx.oncomplete = () => { db.close(); ok(); };
        tx.onerror = () => ko(tx.error);
      };
    });
    return true;`,
    compte,
    invitation,
  );
}

/** Opens the team screen, starts sharing and answers the port the server listens on. */
async function demarrerPartage(app: DesktopApp): Promise<number> {
  await app.run(`${AIDES} bouton('Équipe').click(); return true;`);
  await attendre(app, `!!bouton('Activer le partage Wi-Fi local')`);
  await app.run(`${AIDES} bouton('Activer le partage Wi-Fi local').click(); return true;`);
  await attendre(app, `!!document.querySelector('.mavelo-badge-vert') && texte().includes('Partage Wi-Fi local actif sur ')`);
  const badge = await app.run<string>(`return document.querySelector('.mavelo-badge-vert').textContent;`);
  return Number(/:(\d+)$/.exec(badge.trim())?.[1]);
}

async function fichesProprietaire(app: DesktopApp): Promise<Record<string, unknown>[]> {
  return app.run<Record<string, unknown>[]>(`${LIRE} return await lire(${JSON.stringify(M.table)});`);
}

async function journalProprietaire(app: DesktopApp): Promise<{ utilisateur: string; action: string; cible: string; horodatage: string }[]> {
  return app.run(`${LIRE} return (await lire('journal')).sort((a, b) => a.horodatage.localeCompare(b.horodatage));`);
}

async function remplir(page: Page, nom: string): Promise<void> {
  await page.locator('#champ-num_registre').fill(`REG-${nom}`);
  await page.locator('#champ-nom_administre').fill(nom);
  await page.locator('#champ-nature_acte').selectOption({ index: 1 });
  await page.locator('#champ-zone_bloc').fill('Bloc 7');
  await page.locator('#champ-telephone_usager').fill('066001122');
  await page.locator('#champ-nb_personnes').fill('4');
  await page.locator('#champ-timbre_frais').fill('2500');
  await page.locator('#champ-statut').selectOption({ index: 1 });
}

async function creerSurTelephone(page: Page, nom: string, message: string): Promise<void> {
  await page.getByRole('button', { name: `Ajouter ${M.objetCentral}` }).click();
  await remplir(page, nom);
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  const annonce = page.getByRole('status').filter({ hasText: message });
  await annonce.waitFor();
  await annonce.getByRole('button', { name: 'Fermer le message' }).click();
}

async function rejoindre(browser: Browser, port: number): Promise<Page> {
  const context = await browser.newContext({
    viewport: PHONE,
    locale: 'fr-FR',
    userAgent: 'Mozilla/5.0 (Linux; Android 11; TECNO KF6) Mobile',
  });
  const page = await context.newPage();
  await page.goto(`http://office.test:${port}/rejoindre-equipe?invite=${CODE}`);
  const code = page.getByLabel("Code d'invitation à 6 chiffres *");
  await code.waitFor();
  await expect.poll(() => code.inputValue()).toBe(CODE);
  await expect.poll(() => page.evaluate(() => window.isSecureContext)).toBe(false);
  await page.getByRole('button', { name: "Valider le code d'invitation" }).click();
  await page
    .getByText('Invitation validée pour Kofi Mensah. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.')
    .waitFor();
  await page.getByLabel('Mot de passe initial (remis par le Propriétaire) *').fill('depart1');
  await page.getByLabel('Code PIN initial à 6 chiffres *').fill('135790');
  await page.getByLabel('Nouveau mot de passe personnel (6+ car.) *').fill('kofi-perso');
  await page.getByLabel('Confirmer le nouveau mot de passe *').fill('kofi-perso');
  await page.getByLabel('Nouveau PIN (6 chiffres) *').fill('864209');
  await page.getByLabel('Confirmer le nouveau PIN *').fill('864209');
  await screenshot(page, 'rejoindre-premier-acces-telephone');
  await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
  await page.getByRole('button', { name: 'Authentification sécurisée...' }).waitFor();
  await page.getByText('Connecté au Wi-Fi équipe').waitFor({ timeout: 90_000 });
  return page;
}

async function ouvrirModuleTelephone(page: Page): Promise<void> {
  await page.getByRole('button', { name: /^Menu principal/ }).click();
  await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: M.nom }).click();
  await page.getByRole('button', { name: `Ajouter ${M.objetCentral}` }).waitFor();
}

describe('Wi-Fi sharing between the owner and a phone', () => {
  it('a phone joins, works online and offline, settles conflicts and is cut off by revocations; the owner gets every change once, in order', async () => {
    const app = await DesktopApp.launch(banc.display);
    const browser = await launchChromium(['--host-resolver-rules=MAP office.test 127.0.0.1']);
    try {
      await initialiserAvecExemples(app, PIN_PROPRIETAIRE, 'Comité de quartier Moungali');
      await creerCollaborateur(app);
      const port = await demarrerPartage(app);

      const telephone = await rejoindre(browser, port);
      await ouvrirModuleTelephone(telephone);
      await creerSurTelephone(telephone, 'Awa Ndiaye', 'Enregistrement créé avec succès.');
      await expect.poll(async () => (await fichesProprietaire(app)).filter((f) => f.nom_administre === 'Awa Ndiaye').length).toBe(1);
      await expect
        .poll(async () => (await journalProprietaire(app)).filter((e) => e.utilisateur === 'kofi').map((e) => e.action))
        .toEqual(['CREATION']);

      // The phone edits what it created; the owner sees the new value under the same id.
      const ligne = telephone.locator('.mavelo-tableau tbody tr', { hasText: 'Awa Ndiaye' });
      await ligne.getByRole('button', { name: 'Actions' }).click();
      await telephone.getByRole('button', { name: "Modifier l'enregistrement" }).click();
      await telephone.locator('#champ-zone_bloc').fill('Bloc 9');
      await telephone.getByRole('button', { name: 'Mettre à jour', exact: true }).click();
      await telephone.getByRole('status').filter({ hasText: 'Modifications enregistrées.' }).waitFor();
      await telephone.getByRole('button', { name: 'Fermer le message' }).click();
      await expect
        .poll(async () => (await fichesProprietaire(app)).find((f) => f.nom_administre === 'Awa Ndiaye')?.zone_bloc)
        .toBe('Bloc 9');

      // Offline: three changes wait in the phone, then arrive once, in order.
      await telephone.context().route('**/api/wifi/**', (r) => r.abort());
      for (const nom of ['Hors ligne 1', 'Hors ligne 2', 'Hors ligne 3']) {
        await creerSurTelephone(telephone, nom, 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.');
      }
      await telephone.getByText('3 opération(s) en attente').waitFor();
      await telephone.getByText('Hors ligne (brouillons locaux actifs)').waitFor();
      await screenshot(telephone, 'telephone-hors-ligne');
      await telephone.context().unroute('**/api/wifi/**');
      await telephone.getByRole('button', { name: 'Synchroniser' }).click();
      await telephone.getByText('Connecté au Wi-Fi équipe').waitFor();
      await telephone.getByText('opération(s) en attente').waitFor({ state: 'detached' });
      await expect
        .poll(async () => {
          const fiches = await fichesProprietaire(app);
          const ids = new Map(fiches.map((f) => [`${M.table}:${String(f.id)}`, String(f.nom_administre)]));
          return (await journalProprietaire(app))
            .filter((e) => e.action === 'CREATION' && e.utilisateur === 'kofi')
            .map((e) => ids.get(e.cible));
        })
        .toEqual(['Awa Ndiaye', 'Hors ligne 1', 'Hors ligne 2', 'Hors ligne 3']);

      // The record changes on the owner's device while the phone edits it: 409 and the dialog.
      const jeton = await telephone.evaluate(() => sessionStorage.getItem('mavelo-wifi-secondary-token'));
      const modifierAilleurs = async (zone: string) => {
        const fiche = (await fichesProprietaire(app)).find((f) => f.nom_administre === 'Awa Ndiaye')!;
        const r = await fetch(`http://127.0.0.1:${port}/api/wifi/mutate`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${String(jeton)}` },
          body: JSON.stringify({
            op_uuid: randomUUID(),
            type: 'upsert',
            table: M.table,
            record: { ...fiche, zone_bloc: zone },
            base_version: fiche.version_enregistrement,
          }),
        });
        expect(r.status).toBe(200);
        await expect.poll(async () => (await fichesProprietaire(app)).find((f) => f.nom_administre === 'Awa Ndiaye')?.zone_bloc).toBe(zone);
      };
      const dialogue = telephone.getByRole('dialog', { name: /conflit/i });
      for (const [choix, attendu] of [
        ['Prendre la version distante', 'Bloc du bureau'],
        ['Garder ma version locale', 'Bloc du téléphone 2'],
      ] as const) {
        await ligne.getByRole('button', { name: 'Actions' }).click();
        await telephone.getByRole('button', { name: "Modifier l'enregistrement" }).click();
        await telephone
          .locator('#champ-zone_bloc')
          .fill(choix === 'Garder ma version locale' ? 'Bloc du téléphone 2' : 'Bloc du téléphone');
        await modifierAilleurs(choix === 'Garder ma version locale' ? 'Bloc du bureau 2' : 'Bloc du bureau');
        await telephone.getByRole('button', { name: 'Mettre à jour', exact: true }).click();
        await dialogue.getByText('Conflit Wi-Fi (HTTP 409)').waitFor();
        await dialogue.getByRole('button', { name: choix }).click();
        await dialogue.waitFor({ state: 'detached' });
        await expect
          .poll(async () => (await fichesProprietaire(app)).find((f) => f.nom_administre === 'Awa Ndiaye')?.zone_bloc)
          .toBe(attendu);
      }

      // The owner's module screen shows the phone's records; the device is listed, then revoked.
      await app.run(`${AIDES} bouton(${JSON.stringify(M.nom)}).click(); return true;`);
      await attendre(app, `texte().includes('Hors ligne 3') && texte().includes('Awa Ndiaye')`);
      await app.run(`${AIDES} bouton('Équipe').click(); return true;`);
      await attendre(app, `texte().includes('Appareils secondaires connectés (1)') && texte().includes('Téléphone / Tablette Android')`);
      banc.display.screenshot('equipe-wifi-appareil.png');

      // Sharing stopped and started again at once: the start is not lost, the server comes back
      // on the same address, and the phone, active a moment ago, is still signed in.
      await app.run(`${AIDES} bouton('Arrêter le partage Wi-Fi').click(); return true;`);
      await attendre(app, `!!bouton('Activer le partage Wi-Fi local')`);
      await app.run(`${AIDES} bouton('Activer le partage Wi-Fi local').click(); return true;`);
      await attendre(app, `!!document.querySelector('.mavelo-badge-vert') && texte().includes('Appareils secondaires connectés (1)')`);
      await expect
        .poll(() => app.run<string>(`return document.querySelector('.mavelo-badge-vert').textContent.trim();`))
        .toMatch(new RegExp(`:${port}$`));
      await creerSurTelephone(telephone, 'Après la relance', 'Enregistrement créé avec succès.');
      await expect.poll(async () => (await fichesProprietaire(app)).filter((f) => f.nom_administre === 'Après la relance').length).toBe(1);
      await app.run(`${AIDES} bouton('Révoquer cet appareil').click(); return true;`);
      await attendre(app, `texte().includes('Appareil « kofi (Téléphone / Tablette Android) » déconnecté et révoqué immédiatement.')`);
      // This browser signed in before: the join screen opens on the direct sign-in.
      await telephone.getByRole('heading', { name: TEXTES_REJOINDRE.titreConnexion }).waitFor({ timeout: 30_000 });
      await telephone
        .getByRole('alert')
        .filter({ hasText: /révoqu|expir/i })
        .waitFor();

      // The account stays active: the collaborator signs in again with the personal codes.
      await telephone.getByRole('tab', { name: 'Connexion directe' }).click();
      await telephone.getByLabel('Identifiant collaborateur *').fill('Kofi');
      await telephone.getByLabel('Mot de passe personnel *').fill('kofi-perso');
      await telephone.getByLabel('Code PIN personnel à 6 chiffres *').fill('864209');
      await telephone.getByRole('button', { name: "Se connecter à l'équipe" }).click();
      await telephone.getByText('Connecté au Wi-Fi équipe').waitFor({ timeout: 90_000 });

      // Revoking the account signs the phone out and refuses the next sign-in.
      await app.run(`${AIDES} bouton('Révoquer').click(); return true;`);
      // This browser signed in before: the join screen opens on the direct sign-in.
      await telephone.getByRole('heading', { name: TEXTES_REJOINDRE.titreConnexion }).waitFor({ timeout: 30_000 });
      await telephone.getByRole('tab', { name: 'Connexion directe' }).click();
      await telephone.getByLabel('Identifiant collaborateur *').fill('kofi');
      await telephone.getByLabel('Mot de passe personnel *').fill('kofi-perso');
      await telephone.getByLabel('Code PIN personnel à 6 chiffres *').fill('864209');
      await telephone.getByRole('button', { name: "Se connecter à l'équipe" }).click();
      await telephone.getByRole('alert').filter({ hasText: 'Ce compte a été révoqué par le Propriétaire.' }).waitFor();
    } finally {
      await browser.close();
      await app.quit();
    }
  });

  it('a change accepted just before the owner is killed reaches its database after a restart', async () => {
    const premiere = await DesktopApp.launch(banc.display);
    const home = premiere.home;
    const browser = await launchChromium(['--host-resolver-rules=MAP office.test 127.0.0.1']);
    let seconde: DesktopApp | null = null;
    try {
      await initialiserAvecExemples(premiere, PIN_PROPRIETAIRE, 'Comité de quartier Moungali');
      await creerCollaborateur(premiere);
      const port = await demarrerPartage(premiere);
      const telephone = await rejoindre(browser, port);
      await ouvrirModuleTelephone(telephone);

      // The owner's page is kept busy, so that the kill falls between the server's acceptance
      // and the page's pull; a pull already under way has the time to finish first.
      const occupee = premiere.run('const fin = Date.now() + 60000; while (Date.now() < fin) {} return true;').catch(() => false);
      await new Promise((r) => setTimeout(r, 4000));
      await creerSurTelephone(telephone, 'Avant la panne', 'Enregistrement créé avec succès.');
      const pid = premiere.appPid();
      expect(pid).not.toBeNull();
      process.kill(pid!, 'SIGKILL');
      await occupee;
      await premiere.quit().catch(() => undefined);

      seconde = await DesktopApp.launch(banc.display, home);
      await expect
        .poll(async () => (await fichesProprietaire(seconde!)).filter((f) => f.nom_administre === 'Avant la panne').length)
        .toBe(1);
      expect((await journalProprietaire(seconde)).filter((e) => e.utilisateur === 'kofi').map((e) => e.action)).toEqual(['CREATION']);
    } finally {
      await browser.close();
      await seconde?.quit();
    }
  });
});
