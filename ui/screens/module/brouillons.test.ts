import { beforeEach, describe, expect, it } from 'vitest';
import {
  cleBrouillon,
  cleBrouillonEdition,
  ecrireBrouillon,
  ecrireBrouillonEdition,
  effacerBrouillon,
  effacerBrouillonEdition,
  lireBrouillon,
  lireBrouillonsEdition,
  MAX_EDITIONS_GARDEES,
  valeursNouveauFormulaire,
} from './brouillons';
import type { Fiche } from '../../core/fiche';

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

describe('edit drafts', () => {
  const fiche = (id: string) => ({ id, version_enregistrement: 2 }) as unknown as Fiche;

  it('keep one draft per record, newest first, apart from the new-record draft and from training', () => {
    ecrireBrouillon('module1', false, { nom_administre: 'Nouveau' });
    ecrireBrouillonEdition('module1', false, { fiche: fiche('a'), valeurs: { nom_administre: 'A1' } });
    ecrireBrouillonEdition('module1', false, { fiche: fiche('b'), valeurs: { nom_administre: 'B1' } });
    ecrireBrouillonEdition('module1', false, { fiche: fiche('a'), valeurs: { nom_administre: 'A2' } });
    expect(lireBrouillonsEdition('module1', false).map((b) => [b.fiche.id, b.valeurs.nom_administre])).toEqual([
      ['a', 'A2'],
      ['b', 'B1'],
    ]);
    expect(lireBrouillonsEdition('module1', true)).toEqual([]);
    expect(lireBrouillon('module1', false)).toEqual({ nom_administre: 'Nouveau' });
    effacerBrouillonEdition('module1', false, 'a');
    expect(lireBrouillonsEdition('module1', false).map((b) => b.fiche.id)).toEqual(['b']);
  });

  it('keep at most the newest ones, and skip what cannot be read', () => {
    for (let i = 0; i <= MAX_EDITIONS_GARDEES; i++) ecrireBrouillonEdition('module2', false, { fiche: fiche(`f${i}`), valeurs: {} });
    const gardes = lireBrouillonsEdition('module2', false);
    expect(gardes).toHaveLength(MAX_EDITIONS_GARDEES);
    expect(gardes[0].fiche.id).toBe(`f${MAX_EDITIONS_GARDEES}`);
    localStorage.setItem(
      cleBrouillonEdition('module3', false),
      JSON.stringify([{ fiche: { id: 7 }, valeurs: {} }, { fiche: fiche('ok'), valeurs: {} }, 'x']),
    );
    expect(lireBrouillonsEdition('module3', false).map((b) => b.fiche.id)).toEqual(['ok']);
    localStorage.setItem(cleBrouillonEdition('module3', false), '{cassé');
    expect(lireBrouillonsEdition('module3', false)).toEqual([]);
  });
});
