import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appliquerReglagesFormulaire, lireReglagesFormulaire } from './formAffichage';

class StockageMemoire {
  m = new Map<string, string>();
  getItem(k: string) {
    return this.m.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.m.set(k, String(v));
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
}

let local: StockageMemoire;
beforeEach(() => {
  local = new StockageMemoire();
  vi.stubGlobal('localStorage', local);
});
afterEach(() => vi.unstubAllGlobals());

describe('form display settings', () => {
  it('uses the class defaults, then clamps what is stored', () => {
    expect(lireReglagesFormulaire(true)).toMatchObject({ hauteurChampPx: 40, espacementLibellePx: 2 });
    expect(lireReglagesFormulaire(false)).toMatchObject({ hauteurChampPx: 44, espacementLibellePx: 8 });
    local.setItem('mavelo-form-affichage', JSON.stringify({ hauteurChampPx: 70, espacementLibellePx: 'x' }));
    expect(lireReglagesFormulaire(false)).toMatchObject({ hauteurChampPx: 56, espacementLibellePx: 8 });
    local.setItem('mavelo-form-affichage', '{pas du json');
    expect(lireReglagesFormulaire(false)).toMatchObject({ hauteurChampPx: 44, espacementLibellePx: 8 });
  });

  it('moves an unchosen 44/8 on a phone to 40/2 and writes it back', () => {
    local.setItem('mavelo-form-affichage-android-c1', JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8 }));
    expect(lireReglagesFormulaire(true, 'c1')).toEqual({
      hauteurChampPx: 40,
      espacementLibellePx: 2,
      personnaliseParUtilisateur: false,
      versionSchema: 2,
    });
    expect(JSON.parse(local.getItem('mavelo-form-affichage-android')!)).toMatchObject({ hauteurChampPx: 40 });
    expect(JSON.parse(local.getItem('mavelo-form-affichage-android-c1')!)).toMatchObject({ espacementLibellePx: 2 });
    local.setItem(
      'mavelo-form-affichage-android',
      JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }),
    );
    expect(lireReglagesFormulaire(true)).toMatchObject({ hauteurChampPx: 44, espacementLibellePx: 8 });
  });

  it('reads the account key before the global one and applies clamped values', () => {
    local.setItem('mavelo-form-affichage', JSON.stringify({ hauteurChampPx: 50, espacementLibellePx: 10 }));
    local.setItem(
      'mavelo-form-affichage-c1',
      JSON.stringify({ hauteurChampPx: 48, espacementLibellePx: 4, personnaliseParUtilisateur: true }),
    );
    expect(lireReglagesFormulaire(false, 'c1').hauteurChampPx).toBe(48);
    const props = new Map<string, string>();
    const racine = { style: { setProperty: (k: string, v: string) => props.set(k, v) } } as unknown as HTMLElement;
    const r = appliquerReglagesFormulaire({ hauteurChampPx: 12, espacementLibellePx: 99 }, false, 'c1', racine);
    expect(r).toEqual({ hauteurChampPx: 40, espacementLibellePx: 16, personnaliseParUtilisateur: true, versionSchema: 2 });
    expect(props.get('--mavelo-field-height')).toBe('40px');
    expect(props.get('--mavelo-label-gap')).toBe('16px');
    expect(JSON.parse(local.getItem('mavelo-form-affichage')!)).toEqual(r);
  });
});
