import { beforeEach, describe, expect, it } from 'vitest';
import { cleBrouillon, ecrireBrouillon, effacerBrouillon, lireBrouillon, valeursNouveauFormulaire } from './brouillons';

beforeEach(() => {
  const m = new Map<string, string>();
  (globalThis as { localStorage?: unknown }).localStorage = {
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => void m.set(k, v),
    removeItem: (k: string) => void m.delete(k),
  };
});

describe('new-record drafts', () => {
  it('are kept per module and mode, and only fill what they hold', () => {
    expect(cleBrouillon('module2', false)).toBe('mavelo-draft-module2-op');
    expect(cleBrouillon('module2', true)).toBe('mavelo-draft-module2-form');
    ecrireBrouillon('module2', false, { objet_requete: 'Fuite', statut: '', date_depot: null });
    expect(lireBrouillon('module2', true)).toBeNull();
    const valeurs = valeursNouveauFormulaire(
      { objet_requete: '', statut: 'Urgence signalée', date_depot: '01/02/2026' },
      lireBrouillon('module2', false),
    );
    expect(valeurs).toEqual({ objet_requete: 'Fuite', statut: 'Urgence signalée', date_depot: '01/02/2026' });
    effacerBrouillon('module2', false);
    expect(lireBrouillon('module2', false)).toBeNull();
  });

  it('ignore an unreadable draft', () => {
    localStorage.setItem('mavelo-draft-module1-op', '{cassé');
    expect(lireBrouillon('module1', false)).toBeNull();
    localStorage.setItem('mavelo-draft-module1-op', '[1,2]');
    expect(lireBrouillon('module1', false)).toBeNull();
  });
});
