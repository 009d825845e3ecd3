// Desktop-window side of the start-up benchmark: from asking for the application (driver
// and process start included) to the first interactive screen, on a fresh home and after
// a restart with an owner account. Skipped when the application binary is not built.
import { existsSync } from 'node:fs';
import { afterAll, beforeAll, it } from 'vitest';
import { APP_BINARY, Display, DesktopApp } from '../../e2e/support/desktop';
import { resumer } from './statistiques';

const REPETITIONS = 7;
const present = existsSync(APP_BINARY);
let display: Display | undefined;

beforeAll(async () => {
  if (present) display = await Display.start();
});

afterAll(() => display?.stop());

const CLAVIER = `return !!document.querySelector('[aria-label="Clavier numérique PIN"]');`;
const INITIALISATION = `return [...document.querySelectorAll('label')].some((l) => l.textContent.trim() === 'Identifiant du Propriétaire *');`;

it.skipIf(!present)('time to the first interactive screen in the desktop window', async () => {
  const d = display as Display;
  const fraiche: number[] = [];
  const pin: number[] = [];
  const pinPage: number[] = [];
  let home = '';
  for (let i = 0; i < REPETITIONS; i += 1) {
    const t0 = performance.now();
    const app = await DesktopApp.launch(d);
    await app.waitForScript(INITIALISATION, 30_000);
    fraiche.push(performance.now() - t0);
    if (i === 0) {
      home = app.home;
      await app.run(`
        const c = document.getElementById('mavelo-init-pin');
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(c, '246813');
        c.dispatchEvent(new Event('input', { bubbles: true }));
        [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Créer le compte et démarrer').click();`);
      await app.waitForScript(`return !!document.querySelector('[data-testid="total-enregistrements"]');`, 30_000);
    }
    await app.quit();
  }
  for (let i = 0; i < REPETITIONS; i += 1) {
    const t0 = performance.now();
    const app = await DesktopApp.launch(d, home);
    await app.waitForScript(CLAVIER, 30_000);
    pin.push(performance.now() - t0);
    pinPage.push(await app.run<number>('return performance.now();'));
    await app.quit();
  }
  console.log(
    `\n${[
      resumer('Fenêtre, appareil neuf → initialisation', fraiche),
      resumer('Fenêtre, redémarrage → écran PIN', pin),
      resumer('  dont page (navigation → écran PIN)', pinPage),
    ].join('\n')}\n(pilote WebKitWebDriver compris dans les deux premières lignes)\n`,
  );
});
