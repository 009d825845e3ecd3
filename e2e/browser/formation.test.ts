import { describe, expect, it } from 'vitest';
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { DESKTOP, PHONE, bancChromium, screenshot } from '../support/chromium';
import { CATALOGUE } from '../../ui/core/catalogue';
import { genererQuestions } from '../../ui/core/formation';
import { violationsGraves } from './axe';
import { NOM_BASE, ouvrirConnecte } from './module-session';

const banc = bancChromium();
const m1 = CATALOGUE[0];
const APPRENANT = 'Compte proprietaire';

const carte = (page: Page, moduleId: string) => page.locator(`.mavelo-formation-module[data-module="${moduleId}"]`);
const visionneuse = (page: Page, titre: string) => page.getByRole('dialog', { name: `Visualiseur PDF A4 : ${titre}` });

async function ouvrirFormation(page: Page, telephone = false): Promise<void> {
  if (telephone) {
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: 'Formation' }).click();
  } else {
    await page.getByRole('navigation', { name: 'Navigation latérale' }).getByRole('button', { name: 'Formation' }).click();
  }
  await page.getByRole('heading', { name: 'Formation officielle — MAVELO Civora Pro' }).waitFor();
  await carte(page, m1.id).waitFor();
}

/** Ticks the answers of the open form: the right option for the first `bonnes` questions. */
async function repondre(page: Page, bonnes: number, combien = 5): Promise<void> {
  const questions = genererQuestions(m1);
  for (const [i, q] of questions.slice(0, combien).entries()) {
    const groupe = page.getByRole('group', { name: `Question ${i + 1}/5 — ${q.enonce}` });
    const choix = i < bonnes ? q.bonneIndex : (q.bonneIndex + 1) % 3;
    await groupe.getByRole('radio', { name: q.options[choix], exact: true }).check();
  }
}

/** Module 2 to 5 passed for the learner, written straight into the store. */
async function semerReussites(page: Page): Promise<void> {
  await page.evaluate(
    async ({ nom, apprenant, ids }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(nom);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      await new Promise<void>((ok, ko) => {
        const tx = db.transaction(['formation'], 'readwrite');
        for (const id of ids) {
          tx.objectStore('formation').put({
            id: `${apprenant}::${id}`,
            apprenant_id: apprenant,
            module_id: id,
            etat: 'reussi',
            note: 20,
            date_reussite: '01/12/2026',
            date_delivrance: '01/12/2026',
            reference: `CERT-CVR-${id.toUpperCase()}-0001`,
          });
        }
        tx.oncomplete = () => ok();
        tx.onerror = () => ko(tx.error);
      });
      db.close();
    },
    { nom: NOM_BASE, apprenant: APPRENANT, ids: CATALOGUE.slice(1).map((m) => m.id) },
  );
}

describe('training screen', () => {
  it('practises apart from the real records, passes an evaluation, saves the certificate, then offers the diploma', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, DESKTOP);
    await ouvrirFormation(page);
    await page.getByText(`Apprenant : ${APPRENANT} · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).`).waitFor();
    await carte(page, m1.id).getByText('À commencer', { exact: true }).waitFor();
    await expect.poll(() => carte(page, m1.id).getByRole('button', { name: 'Corrigé PDF' }).count()).toBe(0);
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await screenshot(page, 'formation-bureau');

    // Practice: training mode on, the record stays out of the real list.
    await carte(page, m1.id).getByRole('button', { name: "S'entraîner en mode formation" }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    await page.getByRole('heading', { name: m1.nom }).waitFor();
    await page.getByRole('button', { name: `Ajouter ${m1.objetCentral}` }).click();
    const saisies: [string, string][] = [
      ['num_registre', 'FORM-001'],
      ['nom_administre', 'Essai de formation'],
      ['zone_bloc', 'Bloc A'],
      ['telephone_usager', '060000000'],
      ['nb_personnes', '3'],
      ['timbre_frais', '1000'],
    ];
    for (const [cle, valeur] of saisies) await page.locator(`#champ-${cle}`).fill(valeur);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByRole('status').filter({ hasText: 'Enregistrement créé avec succès.' }).waitFor();
    await page.locator('.mavelo-tableau tbody tr', { hasText: 'Essai de formation' }).waitFor();
    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await page.getByText(`Aucun élément enregistré dans ${m1.nom}.`).waitFor();

    await ouvrirFormation(page);
    await carte(page, m1.id).getByText("Fiches d'entraînement créées : 1", { exact: false }).waitFor();

    // The evaluation: incomplete answers are refused, four right answers pass with 16/20.
    await carte(page, m1.id).getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
    await page.getByRole('heading', { name: `Évaluation vérifiée — ${m1.nom} (notée sur 20)` }).waitFor();
    await repondre(page, 4, 4);
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await screenshot(page, 'formation-evaluation-bureau');
    await page.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await page
      .getByRole('status')
      .filter({ hasText: "Répondez à l'ensemble des 5 questions avant de valider votre évaluation." })
      .waitFor();
    await repondre(page, 4);
    await page.getByRole('button', { name: 'Corriger et noter (/20)' }).dblclick();
    await page
      .getByRole('status')
      .filter({ hasText: `Évaluation réussie pour « ${m1.nom} » : 16/20 (4/5 bonnes réponses).` })
      .waitFor();
    await carte(page, m1.id).getByText('Réussi', { exact: true }).waitFor();
    await carte(page, m1.id).getByText('Note : 16/20', { exact: false }).waitFor();
    await page.getByText('Progression : 1 module(s) réussi(s) sur 5', { exact: false }).waitFor();

    // The certificate in the viewer's certificate mode, saved as a PDF.
    await carte(page, m1.id).getByRole('button', { name: 'Certificat officiel' }).click();
    const v = visionneuse(page, 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
    await v.getByText('Décerné à', { exact: true }).waitFor();
    await v.locator('.mavelo-a4-feuille-titre-officiel .apprenant', { hasText: APPRENANT }).waitFor();
    await v.getByText(/^Réf\. : CERT-CVR-MODULE1-\d{4}$/).waitFor();
    await v.getByText('POUR MAVELO', { exact: true }).waitFor();
    await screenshot(page, 'formation-certificat-bureau');
    const [telechargement] = await Promise.all([page.waitForEvent('download'), v.getByRole('button', { name: 'Enregistrer PDF' }).click()]);
    expect(telechargement.suggestedFilename()).toMatch(/^Certificat-MAVELO-CERT-CVR-MODULE1-\d{4}\.pdf$/);
    const octets = await readFile((await telechargement.path())!);
    expect(octets.subarray(0, 5).toString()).toBe('%PDF-');
    await v
      .getByRole('status')
      .filter({ hasText: /téléchargé/ })
      .waitFor();
    await page.keyboard.press('Escape');
    await v.waitFor({ state: 'detached' });

    // With four modules passed there is no diploma; with five there is, and each opening has its reference.
    await expect.poll(() => page.getByRole('heading', { name: /^Diplôme officiel MAVELO/ }).count()).toBe(0);
    await semerReussites(page);
    await page.getByRole('navigation', { name: 'Navigation latérale' }).getByRole('button', { name: 'Accueil' }).click();
    await ouvrirFormation(page);
    await page.getByRole('heading', { name: 'Diplôme officiel MAVELO de fin de formation acquis' }).waitFor();
    await page.getByText('Tous les 5 modules ont atteint le seuil de 14/20.').waitFor();
    const references: string[] = [];
    for (let i = 0; i < 2; i++) {
      await page.getByRole('button', { name: 'Ouvrir le diplôme officiel MAVELO' }).click();
      const d = visionneuse(page, 'DIPLÔME OFFICIEL MAVELO DE FIN DE FORMATION');
      const ref = d.getByText(/^Réf\. : DIPL-CVR-\d{4}$/);
      await ref.waitFor();
      references.push((await ref.textContent()) ?? '');
      if (i === 0) await screenshot(page, 'formation-diplome-bureau');
      await d.getByRole('button', { name: 'Fermer le visualiseur documentaire' }).click();
      await d.waitFor({ state: 'detached' });
    }
    expect(references[0]).not.toBe(references[1]);
    expect(erreurs).toEqual([]);
    await context.close();
  });

  it('fits a phone: the screen, the form and the correction of a passed module', async () => {
    const { context, page, erreurs } = await ouvrirConnecte(banc.browser, banc.server.url, PHONE);
    await ouvrirFormation(page, true);
    await expect.poll(() => page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(PHONE.width);
    await screenshot(page, 'formation-telephone');
    await carte(page, m1.id).getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
    await repondre(page, 5);
    await expect.poll(() => violationsGraves(page)).toEqual([]);
    await expect.poll(() => page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(PHONE.width);
    await screenshot(page, 'formation-evaluation-telephone');
    await page.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await carte(page, m1.id).getByRole('button', { name: 'Corrigé PDF' }).click();
    const v = visionneuse(page, `Corrigé officiel d'évaluation — ${m1.nom}`);
    await v.getByText(`Bonne réponse : ${m1.objetCentral}`).waitFor();
    const [telechargement] = await Promise.all([page.waitForEvent('download'), v.getByRole('button', { name: 'Enregistrer PDF' }).click()]);
    expect(telechargement.suggestedFilename()).toBe('corrige-module1-cvr.pdf');
    await screenshot(page, 'formation-corrige-telephone');
    expect(erreurs).toEqual([]);
    await context.close();
  });
});
