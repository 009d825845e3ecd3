import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { pbkdf2Sync } from 'node:crypto';
import {
  hacherSecret,
  hacherSecretPurJs,
  hacherSecretWebCrypto,
  hexVersOctets,
  nouveauSel,
  nouvelUuid,
  octetsVersHex,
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

// Both builds of the C: with SIMD (four lanes) and, as a browser without SIMD gets it, without.
describe.each([
  ['with SIMD', true, 4],
  ['without SIMD', false, 1],
])('PBKDF2-HMAC-SHA-256 in WebAssembly %s', (_, simd, voies) => {
  type Deriver = (typeof import('./wasm/pbkdf2Wasm'))['deriverPbkdf2Wasm'];
  let deriver: Deriver;
  const utf8 = (t: string) => new TextEncoder().encode(t);
  const octets = (n: number, pas: number) => Uint8Array.from({ length: n }, (_, i) => (i * pas + 3) & 0xff);
  const nodeHex = (secret: Uint8Array, sel: Uint8Array, c: number, longueur: number) =>
    pbkdf2Sync(secret, sel, c, longueur, 'sha256').toString('hex');
  const wasm = async (demandes: { secret: Uint8Array; sel: Uint8Array; iterations: number; longueurCle: number }[]) => {
    const cles = await deriver(demandes);
    if (!cles) throw new Error('WebAssembly indisponible');
    return cles.map(octetsVersHex);
  };

  beforeAll(async () => {
    vi.resetModules();
    // The feature test is a validation of a small SIMD module: refused, the plain build loads.
    const validate = vi.spyOn(WebAssembly, 'validate');
    if (!simd) validate.mockReturnValue(false);
    const m = await import('./wasm/pbkdf2Wasm');
    deriver = m.deriverPbkdf2Wasm;
    expect(await m.voiesPbkdf2Wasm()).toBe(voies);
    validate.mockRestore();
  });

  // RFC 7914 section 11 (PBKDF2-HMAC-SHA256, two 32-byte blocks).
  it.each([
    [
      'passwd',
      'salt',
      1,
      '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783',
    ],
    [
      'Password',
      'NaCl',
      80_000,
      '4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d',
    ],
  ])('gives the published key for %s / %s at %i iterations', async (secret, sel, c, attendu) => {
    expect(await wasm([{ secret: utf8(secret), sel: utf8(sel), iterations: c, longueurCle: 64 }])).toEqual([attendu]);
  });

  // Lengths around SHA-256's block edges: a salt plus its 4-byte counter that ends just
  // before, on and after the 56-byte padding limit, keys longer than a block (hashed
  // first), empty inputs, and keys that end inside an output block. Asked for together, so
  // that lanes of one group hold different secrets, salts, lengths and iteration counts, and
  // the eleven output blocks fill more than one group of lanes.
  it('matches Node for requests of every shape asked for together', async () => {
    const formes = [
      [0, 0, 3, 32],
      [6, 16, 2, 32],
      [64, 51, 2, 32],
      [65, 52, 2, 31],
      [100, 53, 5, 33],
      [200, 60, 1, 96],
      [1000, 128, 2, 20],
      [8, 16, 2, 64],
    ];
    const demandes = formes.map(([ns, nsel, c, longueur], i) => ({
      secret: octets(ns, 7 + i),
      sel: octets(nsel, 13 + i),
      iterations: c,
      longueurCle: longueur,
    }));
    expect(await wasm(demandes)).toEqual(demandes.map((d) => nodeHex(d.secret, d.sel, d.iterations, d.longueurCle)));
  });

  it('gives each caller its own keys when two batches are asked for at once', async () => {
    const lot = (graine: number) =>
      [0, 1, 2].map((i) => ({ secret: utf8(`code-${graine}-${i}`), sel: octets(16, graine + i), iterations: 1500, longueurCle: 32 }));
    const [a, b] = [lot(1), lot(2)];
    const [ca, cb] = await Promise.all([wasm(a), wasm(b)]);
    expect([ca, cb]).toEqual([a, b].map((l) => l.map((d) => nodeHex(d.secret, d.sel, d.iterations, 32))));
  });

  it('leaves inputs larger than its exchange zone to the JavaScript path', async () => {
    expect(await deriver([{ secret: new Uint8Array(9000), sel: new Uint8Array(16), iterations: 1, longueurCle: 32 }])).toBeNull();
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
