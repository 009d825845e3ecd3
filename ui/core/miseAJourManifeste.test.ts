import { ed25519 } from '@noble/curves/ed25519.js';
import { describe, expect, it } from 'vitest';
import {
  MSG_AUTRE_APPLICATION,
  MSG_EMPREINTE_INVALIDE,
  MSG_NON_CERTIFIEE,
  MSG_SIGNATURE_REFUSEE,
  MSG_SIGNATURE_TRONQUEE,
  messageSigne,
  slugApplication,
  verifierManifeste,
  type Manifeste,
} from './miseAJourManifeste';

const b64u = (o: Uint8Array) =>
  btoa(String.fromCharCode(...o))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
const cle = () => ed25519.keygen();
const [premiere, seconde, autre] = [cle(), cle(), cle()];
const CLES = [b64u(premiere.publicKey), b64u(seconde.publicKey)];
const EMPREINTE = 'AB'.repeat(32);

function signe(m: Manifeste, secret: Uint8Array): Manifeste {
  return { ...m, signature_ed25519_v2: b64u(ed25519.sign(messageSigne(m), secret)) };
}

const base: Manifeste = {
  ok: true,
  latest_version: '2.2.0',
  statut_certification: 'CERTIFIEE_100_POURCENT',
  sha256_binaire: ` ${EMPREINTE} `,
  slug: 'civora',
  version_code: 220,
};

describe('update manifest verification', () => {
  it('signs slug, version, code and the normalised footprint', () => {
    expect(new TextDecoder().decode(messageSigne(base))).toBe(`civora|2.2.0|220|${EMPREINTE.toLowerCase()}`);
    expect(new TextDecoder().decode(messageSigne({ ...base, version_code: undefined }))).toContain('|0|');
    expect(slugApplication('com.mavelo.civora')).toBe('civora');
    expect(slugApplication('COM.Mavelo.Civora_Pro.v2')).toBe('civora-pro-v2');
  });

  it.each([
    ['the first key', signe(base, premiere.secretKey), null],
    ['the second key only', signe(base, seconde.secretKey), null],
    ['another key', signe(base, autre.secretKey), MSG_SIGNATURE_REFUSEE],
    ['a status short of full certification', signe({ ...base, statut_certification: 'CERTIFIEE' }, premiere.secretKey), MSG_NON_CERTIFIEE],
    ['a short signature', { ...signe(base, premiere.secretKey), signature_ed25519_v2: b64u(new Uint8Array(63)) }, MSG_SIGNATURE_TRONQUEE],
    ['no signature', base, MSG_SIGNATURE_TRONQUEE],
    ['a bad footprint', signe({ ...base, sha256_binaire: 'z'.repeat(64) }, premiere.secretKey), MSG_EMPREINTE_INVALIDE],
    ['a changed version after signing', { ...signe(base, premiere.secretKey), latest_version: '9.0.0' }, MSG_SIGNATURE_REFUSEE],
    // Validly signed by the publisher, but for another of its applications.
    ['the right key for another application', signe({ ...base, slug: 'autreapp' }, premiere.secretKey), MSG_AUTRE_APPLICATION],
    ['the right key and no slug', signe({ ...base, slug: undefined }, premiere.secretKey), MSG_AUTRE_APPLICATION],
  ])('a manifest signed with %s', (_cas, manifeste, raison) => {
    const r = verifierManifeste(manifeste, CLES);
    expect(r).toEqual(raison === null ? { valide: true } : { valide: false, raison });
  });

  it('skips a built-in key that is not 32 bytes', () => {
    expect(verifierManifeste(signe(base, seconde.secretKey), ['court', CLES[1]])).toEqual({ valide: true });
  });
});
