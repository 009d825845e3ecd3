import { describe, expect, it } from 'vitest';
import { paysParCode, libellePays } from './pays';

describe('countries', () => {
  it('finds a country or falls back to the Republic of the Congo', () => {
    expect(paysParCode('CD').devise).toBe('CDF');
    expect(paysParCode('XX').nom).toBe('République du Congo');
    expect(libellePays(paysParCode('SN'))).toBe('Sénégal (+221 — FCFA)');
  });
});
