// PBKDF2-HMAC-SHA-256 without Web Crypto, in the thread that calls it: WebAssembly when the
// browser has it, else the JavaScript library (several times slower, same bytes).
import { deriverPbkdf2Wasm, type DemandeDerivation } from './wasm/pbkdf2Wasm';

export type { DemandeDerivation };

export async function deriverPbkdf2JavaScript(
  secret: Uint8Array,
  sel: Uint8Array,
  iterations: number,
  longueurCle: number,
): Promise<Uint8Array> {
  // Loaded on first use only: the owner's window never needs it.
  const [{ pbkdf2Async }, { sha256 }] = await Promise.all([import('@noble/hashes/pbkdf2.js'), import('@noble/hashes/sha2.js')]);
  return pbkdf2Async(sha256, secret, sel, { c: iterations, dkLen: longueurCle, asyncTick: 10 });
}

/** The keys of every request, in their order. */
export async function deriverPbkdf2SurPlace(demandes: readonly DemandeDerivation[]): Promise<Uint8Array[]> {
  const viaWasm = await deriverPbkdf2Wasm(demandes);
  return viaWasm ?? Promise.all(demandes.map((d) => deriverPbkdf2JavaScript(d.secret, d.sel, d.iterations, d.longueurCle)));
}
