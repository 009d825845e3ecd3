import { describe, expect, it } from 'vitest';
import { TEXTES_COLLABORATEUR } from '../../team/textesCollaborateur';
import { finOrdinaire, lireConnexionPassee, ongletInitial, retenirConnexion, type Onglet } from './accueilRejoindre';

class Memoire {
  readonly valeurs = new Map<string, string>();
  getItem(cle: string): string | null {
    return this.valeurs.get(cle) ?? null;
  }
  setItem(cle: string, valeur: string): void {
    this.valeurs.set(cle, valeur);
  }
}

describe('the tab the join screen opens on', () => {
  it.each([
    ['a first visit', '', null, 'invitation'],
    ['a first visit from an invitation link', '123456', null, 'invitation'],
    ['a return after a direct sign-in', '', { code: '' }, 'direct'],
    ['a return through the link of the code already used here', '123456', { code: '123456' }, 'direct'],
    ['a new invitation on a browser that signed in before', '654321', { code: '123456' }, 'invitation'],
  ] as [string, string, { code: string } | null, Onglet][])('%s', (_cas, invite, passee, attendu) => {
    expect(ongletInitial(invite, passee)).toBe(attendu);
  });

  it('remembers the code of the last sign-in, and reads a damaged entry as none', () => {
    const stockage = new Memoire();
    expect(lireConnexionPassee(stockage)).toBeNull();
    retenirConnexion('123456', stockage);
    expect(lireConnexionPassee(stockage)).toEqual({ code: '123456' });
    // A direct sign-in afterwards keeps that code: an address still carrying it opens on the direct tab.
    retenirConnexion('', stockage);
    expect(ongletInitial('123456', lireConnexionPassee(stockage))).toBe('direct');
    stockage.setItem([...stockage.valeurs.keys()][0], '{pas du json');
    expect(lireConnexionPassee(stockage)).toBeNull();
  });
});

describe('the message that ended the previous session', () => {
  it.each([
    [TEXTES_COLLABORATEUR.deconnecte, true],
    [TEXTES_COLLABORATEUR.inactivite, true],
    [TEXTES_COLLABORATEUR.arrierePlan, true],
    ['Session expirée ou révoquée.', false],
  ])('%s is ordinary: %s', (message, ordinaire) => {
    expect(finOrdinaire(message)).toBe(ordinaire);
  });
});
