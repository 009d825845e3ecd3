// PBKDF2-HMAC-SHA-256 without Web Crypto, in the thread that calls it: WebAssembly when the
// browser has it, else the JavaScript library (several times slower, same bytes).
import { deriverPbkdf2Wasm } from './wasm/pbkdf2Wasm';

export async function deriverPbkdf2JavaScript(
  secret: Uint8Array,
  sel: Uint8Array,
  iterations: number,
  longueurCle: number,
): Promise<Uint8Array> {
  // Loaded on first use only: the owner's window never needs it.
  const [{ pbkdf2Async }, { sha256 }] = await Promise.all([
    import('@noble/hashes/pbkdf2.js'),
    import('@noble/hashes/sha2.js'),
  ]);
  return pbkdf2Async(sha256, secret, sel, { c: iterations, dkLen: longueurCle, asyncTick: 10 });
}

export async function deriverPbkdf2SurPlace(
  secret: Uint8Array,
  sel: Uint8Array,
  iterations: number,
  longueurCle: number,
): Promise<Uint8Array> {
  const viaWasm = await deriverPbkdf2Wasm(secret, sel, iterations, longueurCle);
  return viaWasm ?? deriverPbkdf2JavaScript(secret, sel, iterations, longueurCle);
}
