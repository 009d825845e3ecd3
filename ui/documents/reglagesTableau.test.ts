import { beforeEach, describe, expect, it } from 'vitest';
import {
  CLE_REGLAGES_TABLEAU,
  alignementCellule,
  appliquerChoixAlignement,
  enregistrerReglagesTableau,
  lireReglagesTableau,
  nombrePersonnalisations,
  reglagesParDefaut,
  reinitialiserReglagesTableau,
} from './reglagesTableau';

class MemoireStockage {
  private m = new Map<string, string>();
  getItem(k: string) {
    return this.m.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.m.set(k, v);
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
}

beforeEach(() => {
  (globalThis as { localStorage?: unknown }).localStorage = new MemoireStockage();
});

describe('table layout settings', () => {
  it('cleans what is read: bad density, invalid members, empty overrides', () => {
    localStorage.setItem(
      CLE_REGLAGES_TABLEAU,
      JSON.stringify({
        module1: {
          densiteGlobale: 'large',
          colonnes: { statut: { h: 'middle' }, date_acte: { h: 'right', v: 'haut', pad: 'confort' } },
          cellules: { 'a::statut': { v: 'bottom' }, 'b::statut': 'x' },
        },
      }),
    );
    expect(lireReglagesTableau('module1')).toEqual({
      densiteGlobale: 'normal',
      colonnes: { date_acte: { h: 'right', pad: 'confort' } },
      cellules: { 'a::statut': { v: 'bottom' } },
    });
    expect(lireReglagesTableau('module2')).toEqual(reglagesParDefaut());
    localStorage.setItem(CLE_REGLAGES_TABLEAU, '{pas du json');
    expect(lireReglagesTableau('module1')).toEqual(reglagesParDefaut());
  });

  it('resolves cell over column over the field default', () => {
    let r = reglagesParDefaut();
    expect(alignementCellule(r, 'f1', 'timbre_frais', 'montant')).toEqual({ h: 'right', v: 'middle', pad: 'normal' });
    r = appliquerChoixAlignement(r, { idFiche: 'f1', cle: 'timbre_frais' }, 'colonne', { h: 'center' });
    r = appliquerChoixAlignement(r, { idFiche: 'f1', cle: 'timbre_frais' }, 'cellule', { v: 'top' });
    expect(alignementCellule(r, 'f1', 'timbre_frais', 'montant')).toEqual({ h: 'center', v: 'top', pad: 'normal' });
    expect(alignementCellule(r, 'f2', 'timbre_frais', 'montant')).toEqual({ h: 'center', v: 'middle', pad: 'normal' });
    r = appliquerChoixAlignement(r, null, 'cellule', { h: 'left', pad: 'compact' });
    expect(r.densiteGlobale).toBe('compact');
    expect(nombrePersonnalisations(r)).toBe(3);
  });

  it('stores per module and resets one module only', () => {
    const r = appliquerChoixAlignement(reglagesParDefaut(), { idFiche: '__header__', cle: 'statut' }, 'cellule', { h: 'left' });
    enregistrerReglagesTableau('module1', r);
    enregistrerReglagesTableau('module2', { ...reglagesParDefaut(), densiteGlobale: 'confort' });
    expect(lireReglagesTableau('module1').cellules).toEqual({ '__header__::statut': { h: 'left' } });
    reinitialiserReglagesTableau('module1');
    expect(nombrePersonnalisations(lireReglagesTableau('module1'))).toBe(0);
    expect(lireReglagesTableau('module2').densiteGlobale).toBe('confort');
  });
});
