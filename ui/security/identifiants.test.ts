import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  hacherSecret,
  hacherSecretPurJs,
  hacherSecretWebCrypto,
  hexVersOctets,
  nouveauSel,
  nouvelUuid,
} from './identifiants';

const SEL_SALT = '73616c74'; // "salt"

describe('hacherSecret', () => {
  afterEach(() => vi.unstubAllGlobals());

  // Published PBKDF2-HMAC-SHA-256 vectors (password "password", salt "salt", 32 bytes).
  it.each([
    [1, '120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b'],
    [4096, 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a'],
  ])('matches the published vector at %i iterations on both paths', async (c, attendu) => {
    expect(await hacherSecretWebCrypto('password', SEL_SALT, c, crypto.subtle)).toBe(attendu);
    expect(await hacherSecretPurJs('password', SEL_SALT, c)).toBe(attendu);
  });

  it('gives the same hex for a PIN at the full cost with and without crypto.subtle', async () => {
    const sel = nouveauSel();
    const avecWebCrypto = await hacherSecret('041973', sel);
    const vraiCrypto = globalThis.crypto;
    vi.stubGlobal('crypto', { getRandomValues: vraiCrypto.getRandomValues.bind(vraiCrypto) });
    const sansWebCrypto = await hacherSecret('041973', sel);
    expect(sansWebCrypto).toBe(avecWebCrypto);
    expect(avecWebCrypto).toMatch(/^[0-9a-f]{64}$/);
  }, 60_000);

  it('hashes the text exactly as typed (no trimming, UTF-8)', async () => {
    const sel = '00112233445566778899aabbccddeeff';
    const a = await hacherSecret('mot de passe', sel, 10);
    expect(await hacherSecret(' mot de passe', sel, 10)).not.toBe(a);
    expect(await hacherSecret('é', sel, 10)).toBe(await hacherSecretPurJs('é', sel, 10));
  });

  it('refuses a malformed salt', async () => {
    await expect(hacherSecret('123456', 'abc', 1)).rejects.toThrow();
    expect(() => hexVersOctets('zz')).toThrow();
  });
});

describe('random values', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('draws 32-character lower-case hex salts that differ', () => {
    const a = nouveauSel();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(nouveauSel()).not.toBe(a);
  });

  it('forms version-4 UUIDs with and without randomUUID', () => {
    const forme = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    expect(nouvelUuid()).toMatch(forme);
    const vraiCrypto = globalThis.crypto;
    vi.stubGlobal('crypto', { getRandomValues: vraiCrypto.getRandomValues.bind(vraiCrypto) });
    expect(nouvelUuid()).toMatch(forme);
  });
});
