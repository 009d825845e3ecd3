import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DemandeDerivation } from './wasm/pbkdf2Wasm';

let simd = true;
vi.mock('./wasm/pbkdf2Wasm', () => ({ simdDisponible: () => simd }));

// A worker that answers each request with its secret, and records what it was given.
const envois: number[][] = [];
class FauxTravailleur {
  onmessage: ((e: { data: unknown }) => void) | null = null;
  onerror: ((e: { preventDefault(): void }) => void) | null = null;
  postMessage(demandes: DemandeDerivation[]) {
    envois.push(demandes.map((d) => d.secret[0]));
    setTimeout(() => this.onmessage?.({ data: { cles: demandes.map((d) => d.secret) } }), 0);
  }
  terminate() {}
}

const { deriverPbkdf2EnArrierePlan } = await import('./hachageEnArrierePlan');
const demandes = [1, 2, 3, 4].map((n): DemandeDerivation => ({
  secret: Uint8Array.of(n),
  sel: new Uint8Array(16),
  iterations: 1,
  longueurCle: 32,
}));

describe('deriverPbkdf2EnArrierePlan', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    envois.length = 0;
  });

  // SIMD runs a first access's four derivations in the time of one on one core; without
  // it, one worker each lets a phone's cores share them.
  it.each([
    [true, [[1, 2, 3, 4]]],
    [false, [[1], [2], [3], [4]]],
  ])('with SIMD %s, gives the workers %j and each caller its own key', async (avecSimd, attendus) => {
    simd = avecSimd;
    vi.stubGlobal('Worker', FauxTravailleur);
    const cles = await deriverPbkdf2EnArrierePlan(demandes);
    expect(cles.map((c) => c[0])).toEqual([1, 2, 3, 4]);
    expect(envois).toEqual(attendus);
  });
});
