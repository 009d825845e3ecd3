import { describe, expect, it } from 'vitest';
import { base64VersOctets, octetsVersBase64, TAILLE_TRANCHE_BASE64, texteVersBase64 } from './base64';

describe('base64 conversions', () => {
  it.each([
    ['', ''],
    ['M', 'TQ=='],
    ['Ma', 'TWE='],
    ['Mav', 'TWF2'],
    ['État civil — «reçu»', Buffer.from('État civil — «reçu»', 'utf8').toString('base64')],
  ])('text %j', (texte, attendu) => {
    expect(texteVersBase64(texte)).toBe(attendu);
    expect(new TextDecoder().decode(base64VersOctets(attendu))).toBe(texte);
  });

  it('encodes every byte value across several slices like a reference encoder', () => {
    const octets = new Uint8Array(TAILLE_TRANCHE_BASE64 * 3 + 7);
    for (let i = 0; i < octets.length; i += 1) octets[i] = (i * 7 + (i >> 8)) & 0xff;
    const encode = octetsVersBase64(octets);
    expect(encode).toBe(Buffer.from(octets).toString('base64'));
    expect(Buffer.from(base64VersOctets(encode)).equals(Buffer.from(octets))).toBe(true);
  });

  it('decodes text split over lines and rejects a foreign character', () => {
    expect(new TextDecoder().decode(base64VersOctets('TWF2\r\nZWxv\n'))).toBe('Mavelo');
    expect(() => base64VersOctets('TWF2*ZWxv')).toThrow();
  });
});
