import { describe, expect, it } from 'vitest';
import { calculerAjustement } from './ajustementTexte';

describe('title auto-fit', () => {
  const texte = (caracteres: number) => (t: number, e: number) => caracteres * (t * 0.55 + e * t);
  it('keeps the largest size when the text fits', () => {
    expect(calculerAjustement({ largeurElement: 300, largeurContenu: texte(10) }, { min: 10, max: 16.5 })).toEqual({
      taille: 16.5,
      espacement: 0,
    });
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
