import { describe, expect, it } from 'vitest';
import { construireLienWhatsApp } from '../bridge/lienWhatsApp';
import { NUMERO_SUPPORT } from '../core/identity';
import { numeroInternationalAffiche } from '../core/pays';
import { EMETTEUR, LIGNE_CONTACT_EMETTEUR } from './emetteur';

describe("the publisher's support number", () => {
  it('is the same number on screens, documents and WhatsApp links', () => {
    const chiffres = (t: string) => t.replace(/\D/g, '');
    expect(chiffres(EMETTEUR.numero)).toBe(NUMERO_SUPPORT);
    expect(chiffres(LIGNE_CONTACT_EMETTEUR)).toBe(NUMERO_SUPPORT);
    // A message to the publisher names its number; office data never goes there unasked.
    expect(construireLienWhatsApp('Bonjour', NUMERO_SUPPORT)).toContain(`/${NUMERO_SUPPORT}?text=`);
    expect(construireLienWhatsApp('Bonjour', '')).not.toContain(NUMERO_SUPPORT);
  });

  it.each([
    ['242060000000', '+242 060 000 000'],
    ['+237 6 99 00 11 22', '+237 699 001 122'],
    ['33612345678', '+336 123 456 78'],
    ['', ''],
  ])('%s reads as %s', (brut, affiche) => {
    expect(numeroInternationalAffiche(brut)).toBe(affiche);
  });
});
