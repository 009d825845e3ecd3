// Credential hashing shared by every PIN and password of the system, plus the random
// salts and identifiers that go with them. Web Crypto is used when the page has it;
// a page served over plain http on the local network has no `crypto.subtle`, so the
// same PBKDF2-HMAC-SHA-256 then runs in a worker, in WebAssembly (pure JavaScript where
// WebAssembly is missing), giving the same hex.
import { deriverDansLeLot } from './lotDerivations';

export const ITERATIONS_PAR_DEFAUT = 600_000;
const LONGUEUR_HASH_OCTETS = 32;
const LONGUEUR_SEL_OCTETS = 16;

export function octetsVersHex(octets: Uint8Array): string {
  let hex = '';
  for (const octet of octets) hex += octet.toString(16).padStart(2, '0');
  return hex;
}

export function hexVersOctets(hex: string): Uint8Array<ArrayBuffer> {
  const propre = hex.trim();
  if (propre.length % 2 !== 0 || /[^0-9a-fA-F]/.test(propre)) {
    throw new Error('Sel hexadécimal invalide.');
  }
  const octets = new Uint8Array(propre.length / 2);
  for (let i = 0; i < octets.length; i += 1) {
    octets[i] = parseInt(propre.slice(i * 2, i * 2 + 2), 16);
  }
  return octets;
}

function subtleDisponible(): SubtleCrypto | undefined {
  const c = globalThis.crypto as Crypto | undefined;
  return c && typeof c.subtle?.importKey === 'function' ? c.subtle : undefined;
}

export async function hacherSecretWebCrypto(secret: string, selHex: string, iterations: number, subtle: SubtleCrypto): Promise<string> {
  const cle = await subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: hexVersOctets(selHex), iterations },
    cle,
    LONGUEUR_HASH_OCTETS * 8,
  );
  return octetsVersHex(new Uint8Array(bits));
}

/** The JavaScript library on the calling thread: the slowest path, kept as the reference. */
export async function hacherSecretPurJs(secret: string, selHex: string, iterations: number): Promise<string> {
  const sel = hexVersOctets(selHex);
  const { deriverPbkdf2JavaScript } = await import('./pbkdf2SurPlace');
  return octetsVersHex(await deriverPbkdf2JavaScript(new TextEncoder().encode(secret), sel, iterations, LONGUEUR_HASH_OCTETS));
}

/**
 * Without Web Crypto: WebAssembly in a worker, or the best this browser has, with the other
 * derivations asked for in the same turn. Loaded on demand: the owner's window always has
 * Web Crypto, and its start stays small.
 */
export async function hacherSecretSansWebCrypto(secret: string, selHex: string, iterations: number): Promise<string> {
  const cle = await deriverDansLeLot({
    secret: new TextEncoder().encode(secret),
    sel: hexVersOctets(selHex),
    iterations,
    longueurCle: LONGUEUR_HASH_OCTETS,
  });
  return octetsVersHex(cle);
}

/** PBKDF2-HMAC-SHA-256 of the text as typed under the hex salt, as 64 lower-case hex characters. */
export async function hacherSecret(secret: string, selHex: string, iterations: number = ITERATIONS_PAR_DEFAUT): Promise<string> {
  const subtle = subtleDisponible();
  if (subtle) return hacherSecretWebCrypto(secret, selHex, iterations, subtle);
  return hacherSecretSansWebCrypto(secret, selHex, iterations);
}

function octetsAleatoires(n: number): Uint8Array<ArrayBuffer> {
  const octets = new Uint8Array(n);
  // getRandomValues exists outside secure contexts too.
  globalThis.crypto.getRandomValues(octets);
  return octets;
}

/** 16 random bytes as 32 lower-case hex characters. */
export function nouveauSel(): string {
  return octetsVersHex(octetsAleatoires(LONGUEUR_SEL_OCTETS));
}

/** Random version-4 UUIDs, built from random bytes where `randomUUID` is missing. */
export { nouvelUuid } from '../core/aleatoire';
