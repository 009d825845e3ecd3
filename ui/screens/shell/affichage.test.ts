import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lireTheme, appliquerTheme } from './theme';
import { appliquerReglagesFormulaire, lireReglagesFormulaire } from './formAffichage';
import { estClasseTelephone } from './classeAppareil';
import { calculerAjustement } from './ajustementTexte';
import { clavierOuvert } from './clavierTelephone';

class StockageMemoire {
  m = new Map<string, string>();
  getItem(k: string) { return this.m.get(k) ?? null; }
  setItem(k: string, v: string) { this.m.set(k, String(v)); }
  removeItem(k: string) { this.m.delete(k); }
}
class StockageCasse {
  getItem(): string { throw new Error('SecurityError'); }
  setItem(): void { throw new Error('QuotaExceeded'); }
  removeItem(): void { throw new Error('SecurityError'); }
}

let local: StockageMemoire;
beforeEach(() => {
  local = new StockageMemoire();
  vi.stubGlobal('localStorage', local);
});
afterEach(() => vi.unstubAllGlobals());

describe('theme', () => {
  it.each([
    ['nothing stored', {}, 'clair'],
    ['global dark', { 'mavelo-theme': 'sombre' }, 'sombre'],
    ['global wins over the account', { 'mavelo-theme': 'clair', 'mavelo-theme-c1': 'sombre' }, 'clair'],
    ['account when global is invalid', { 'mavelo-theme': 'violet', 'mavelo-theme-c1': 'sombre' }, 'sombre'],
  ])('reads %s', (_n, stocke, attendu) => {
    for (const [k, v] of Object.entries(stocke)) local.setItem(k, v);
    expect(lireTheme('c1')).toBe(attendu);
  });

  it('writes the global and per-account keys; a broken storage gives the light theme', () => {
    const racine = { setAttribute: vi.fn() } as unknown as HTMLElement;
    appliquerTheme('sombre', 'c1', racine);
    expect(racine.setAttribute).toHaveBeenCalledWith('data-theme', 'sombre');
    expect([local.getItem('mavelo-theme'), local.getItem('mavelo-theme-c1')]).toEqual(['sombre', 'sombre']);
    vi.stubGlobal('localStorage', new StockageCasse());
    expect(lireTheme('c1')).toBe('clair');
    expect(() => appliquerTheme('clair', 'c1', racine)).not.toThrow();
  });
});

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
      hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2,
    });
    expect(JSON.parse(local.getItem('mavelo-form-affichage-android')!)).toMatchObject({ hauteurChampPx: 40 });
    expect(JSON.parse(local.getItem('mavelo-form-affichage-android-c1')!)).toMatchObject({ espacementLibellePx: 2 });
    local.setItem('mavelo-form-affichage-android', JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }));
    expect(lireReglagesFormulaire(true)).toMatchObject({ hauteurChampPx: 44, espacementLibellePx: 8 });
  });

  it('reads the account key before the global one and applies clamped values', () => {
    local.setItem('mavelo-form-affichage', JSON.stringify({ hauteurChampPx: 50, espacementLibellePx: 10 }));
    local.setItem('mavelo-form-affichage-c1', JSON.stringify({ hauteurChampPx: 48, espacementLibellePx: 4, personnaliseParUtilisateur: true }));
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

describe('device class', () => {
  it.each([
    [900, 450, true, true],
    [900, 600, true, false],
    [1000, 450, true, false],
    [900, 450, false, false],
    [639, 900, false, true],
    [640, 900, false, false],
  ])('%i × %i, coarse pointer %s → phone %s', (largeur, hauteur, pointeurGrossier, attendu) => {
    expect(estClasseTelephone({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
  });

  it('notices the keyboard only below 640 px', () => {
    const champ = { tagName: 'INPUT', type: 'text' } as unknown as Element;
    const caseACocher = { tagName: 'INPUT', type: 'checkbox' } as unknown as Element;
    const base = { largeurFenetre: 360, hauteurFenetre: 740, hauteurVisible: 740, elementActif: null };
    expect(clavierOuvert(base)).toBe(false);
    expect(clavierOuvert({ ...base, hauteurVisible: 500 })).toBe(true);
    expect(clavierOuvert({ ...base, elementActif: champ })).toBe(true);
    expect(clavierOuvert({ ...base, elementActif: caseACocher })).toBe(false);
    expect(clavierOuvert({ ...base, largeurFenetre: 800, elementActif: champ })).toBe(false);
  });
});

describe('title auto-fit', () => {
  const texte = (caracteres: number) => (t: number, e: number) => caracteres * (t * 0.55 + e * t);
  it('keeps the largest size when the text fits', () => {
    expect(calculerAjustement({ largeurElement: 300, largeurContenu: texte(10) }, { min: 10, max: 16.5 })).toEqual({ taille: 16.5, espacement: 0 });
  });
  it('shrinks the size to 11.2, then the spacing, then down to the minimum', () => {
    const r = calculerAjustement({ largeurElement: 100, largeurContenu: texte(18) }, { min: 10, max: 16.5 });
    expect(r.espacement).toBe(-0.04);
    expect(r.taille).toBeLessThan(11.2);
    expect(r.taille).toBeGreaterThanOrEqual(10);
  });
  it('does nothing on a hidden or tiny element', () => {
    expect(calculerAjustement({ largeurElement: 30, largeurContenu: () => 999 })).toEqual({ taille: 17, espacement: 0 });
  });
});
