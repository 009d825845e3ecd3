import { describe, expect, it } from 'vitest';
import { NUMERO_SUPPORT, PREFIXE_WHATSAPP } from '../core/identity';
import { construireLienWhatsApp, numeroDestinataire } from './lienWhatsApp';

describe('WhatsApp link', () => {
  it('keeps only the digits of the recipient and encodes the message', () => {
    expect(construireLienWhatsApp('Bonjour & à bientôt ?', '+242 06 123 45 67')).toBe(
      `${PREFIXE_WHATSAPP}242061234567?text=Bonjour%20%26%20%C3%A0%20bient%C3%B4t%20%3F`,
    );
  });

  // Office data must never reach a preset number: without digits the link names nobody.
  it.each(['', '   ', '+ ( ) -'])('names no recipient for %j', (numero) => {
    const lien = construireLienWhatsApp('x', numero);
    expect(lien).toBe(`${PREFIXE_WHATSAPP}?text=x`);
    expect(lien).not.toContain(NUMERO_SUPPORT);
  });

  it('encodes line breaks of a multi-line summary', () => {
    expect(construireLienWhatsApp('*A*\n- B : 1', '1')).toBe(`${PREFIXE_WHATSAPP}1?text=*A*%0A-%20B%20%3A%201`);
  });

  it.each<[string, string, string | null]>([
    ['', '+242', null],
    ['+242 ', '+242', null],
    [' + 242 ', '+242', null],
    ['+242 06 123 45 67', '+242', '242061234567'],
    ['+33 6 12 34 56 78', '+242', '33612345678'],
    ['06 123 45 67', '', '061234567'],
    ['+-', '', null],
  ])('a typed recipient in %j (dialling code %j) is %j', (numero, indicatif, attendu) => {
    expect(numeroDestinataire(numero, indicatif)).toBe(attendu);
  });
});
