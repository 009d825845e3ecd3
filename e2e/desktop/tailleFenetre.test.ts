// The desktop window on a laptop screen smaller than the window's default size: it opens
// within the screen, so that the buttons at the foot of a form stay in reach.
import { describe, expect, it } from 'vitest';
import identite from '../../identity.json';
import { DesktopApp, ecranXvfb } from '../support/desktop';
import { attendre } from './parcours';

const LARGEUR = 1366;
const HAUTEUR = 768;
const banc = ecranXvfb(`${LARGEUR}x${HAUTEUR}`);

describe('the WebKitGTK window on a 1366 × 768 screen', () => {
  it('opens no taller than the screen, at its usual width', async () => {
    expect(identite.windowHeight).toBeGreaterThan(HAUTEUR);
    const app = await DesktopApp.launch(banc.display, undefined, { fenetre: 'webkitgtk' });
    try {
      await attendre(app, `!!champ('Identifiant du Propriétaire *')`);
      const taille = await app.run<[number, number]>('return [window.innerWidth, window.innerHeight];');
      expect(taille[0]).toBe(identite.windowWidth);
      expect(taille[1]).toBeLessThan(HAUTEUR);
      expect(taille[1]).toBeGreaterThanOrEqual(identite.windowMinHeight);
    } finally {
      await app.quit();
    }
  });
});
