import { describe, expect, it } from 'vitest';
import { DesktopApp, ecranXvfb, FENETRES } from '../support/desktop';
import { AIDES, attendre, initialiserAvecExemples } from './parcours';

const banc = ecranXvfb();

describe.each(FENETRES)('owner device in the desktop window (%s)', (fenetre) => {
  it('asks for the PIN after a restart, with the start-up reason, and the data are still there', async () => {
    const premiere = await DesktopApp.launch(banc.display, undefined, { fenetre });
    const home = premiere.home;
    try {
      await initialiserAvecExemples(premiere, '246813', 'Comité de quartier Poto-Poto');
      banc.display.screenshot(`desktop-accueil-exemples-${fenetre}.png`);
    } finally {
      await premiere.quit();
    }

    const seconde = await DesktopApp.launch(banc.display, home, { fenetre });
    try {
      await attendre(seconde, `texte().includes('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.')`);
      banc.display.screenshot(`desktop-pin-redemarrage-${fenetre}.png`);
      await expect.poll(() => seconde.run<string>(`${AIDES} return champ('Compte *').value;`)).toBe('proprietaire');
      await seconde.run(`${AIDES} saisir('Code PIN (6 chiffres) *', '246813');`);
      await seconde.run(`${AIDES} bouton("Déverrouiller l'application").click();`);
      await attendre(seconde, `texte().includes('Tableau de bord — Comité de quartier Poto-Poto') && total() === '15'`);
      const compteurs = () => seconde.run<string[]>(`return [...document.querySelectorAll('.mavelo-compteur')].map((e) => e.textContent);`);
      await expect.poll(compteurs).toEqual(['3', '3', '3', '3', '3']);
    } finally {
      await seconde.quit();
    }
  });
});
