import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Display, DesktopApp } from '../support/desktop';

let display: Display;

beforeAll(async () => {
  display = await Display.start();
});

afterAll(() => {
  display?.stop();
});

// Small DOM helpers injected before each script: fields are filled the way typing does
// (value, then an input event) and buttons are found by their visible text.
const AIDES = `
  const bouton = (texte) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === texte);
  const champ = (libelle) => {
    const l = [...document.querySelectorAll('label')].find((x) => x.textContent.trim() === libelle);
    return l ? document.getElementById(l.htmlFor) : null;
  };
  const saisir = (libelle, valeur) => {
    const c = champ(libelle);
    const proto = c instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(c, valeur);
    c.dispatchEvent(new Event(c instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  };
  const texte = () => document.body.innerText;
  const total = () => document.querySelector('[data-testid="total-enregistrements"]')?.textContent ?? null;
`;

async function attendre(app: DesktopApp, condition: string, ms = 30_000): Promise<void> {
  await app.waitForScript(`${AIDES} return (${condition});`, ms);
}

describe('owner device in the desktop window', () => {
  it('asks for the PIN after a restart, with the start-up reason, and the data are still there', async () => {
    const premiere = await DesktopApp.launch(display);
    const home = premiere.home;
    try {
      await attendre(premiere, `!!champ('Identifiant du Propriétaire *')`);
      await premiere.run(`${AIDES}
        saisir('Code PIN personnel (6 chiffres) *', '246813');
        bouton('Configurer ma structure').click();`);
      await attendre(premiere, `!!champ('Nom de votre structure')`);
      await premiere.run(`${AIDES}
        saisir('Nom de votre structure', 'Comité de quartier Poto-Poto');
        bouton('Créer le compte et démarrer').click();`);
      await attendre(premiere, `texte().includes('Tableau de bord — Comité de quartier Poto-Poto') && total() === '0'`);
      await premiere.run(`${AIDES} bouton('Charger des exemples (5 modules)').click();`);
      await attendre(premiere, `total() === '15'`);
      display.screenshot('desktop-accueil-exemples.png');
    } finally {
      await premiere.quit();
    }

    const seconde = await DesktopApp.launch(display, home);
    try {
      await attendre(seconde, `texte().includes('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.')`);
      display.screenshot('desktop-pin-redemarrage.png');
      expect(await seconde.run<string>(`${AIDES} return champ('Compte *').value;`)).toBe('proprietaire');
      await seconde.run(`${AIDES}
        saisir('Code PIN (6 chiffres) *', '246813');
        bouton("Déverrouiller l'application").click();`);
      await attendre(seconde, `texte().includes('Tableau de bord — Comité de quartier Poto-Poto') && total() === '15'`);
      const compteurs = await seconde.run<string[]>(
        `return [...document.querySelectorAll('.mavelo-compteur')].map((e) => e.textContent);`,
      );
      expect(compteurs).toEqual(['3', '3', '3', '3', '3']);
    } finally {
      await seconde.quit();
    }
  });
});
