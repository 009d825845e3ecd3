// Steps shared by the desktop-window tests: small DOM helpers run inside the page, and
// the owner's first set-up.
import type { DesktopApp } from '../support/desktop';

// Injected before each script: fields are filled the way typing does (value, then an
// input or change event) and buttons are found by their visible text.
export const AIDES = `
  const bouton = (texte, racine = document) => [...racine.querySelectorAll('button')].find((b) => b.textContent.trim() === texte);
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
  const visionneuse = () => document.querySelector('[role="dialog"][aria-label^="Visualiseur PDF A4"]');
`;

export async function attendre(app: DesktopApp, condition: string, ms = 30_000): Promise<void> {
  await app.waitForScript(`${AIDES} return (${condition});`, ms);
}

/** Both set-up steps on a fresh device, then the 15 sample records; ends on the dashboard. */
export async function initialiserAvecExemples(app: DesktopApp, pin: string, structure: string): Promise<void> {
  await attendre(app, `!!champ('Identifiant du Propriétaire *') && !!bouton('Configurer ma structure')`);
  // Typing and pressing are two steps: the form reads what it has rendered, and a press
  // in the same task as the typing would come before that render.
  await app.run(
    `${AIDES} saisir('Code PIN personnel (6 chiffres) *', ${JSON.stringify(pin)}); saisir('Confirmez le code PIN *', ${JSON.stringify(pin)});`,
  );
  await app.run(`${AIDES} bouton('Configurer ma structure').click();`);
  await attendre(app, `!!champ('Nom de votre structure') && !!bouton('Créer le compte et démarrer')`);
  await app.run(`${AIDES} saisir('Nom de votre structure', ${JSON.stringify(structure)});`);
  await app.run(`${AIDES} bouton('Créer le compte et démarrer').click();`);
  await attendre(
    app,
    `texte().includes(${JSON.stringify(`Tableau de bord — ${structure}`)}) && total() === '0' && !!bouton('Charger des exemples (5 modules)')`,
  );
  await app.run(`${AIDES} bouton('Charger des exemples (5 modules)').click();`);
  await attendre(app, `total() === '15'`);
}
