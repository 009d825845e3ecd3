import { describe, expect, it, vi } from 'vitest';
import type { DemandeDerivation } from './wasm/pbkdf2Wasm';

const lots: number[][] = [];
// Each key is the request's first secret byte, so a key given to the wrong caller shows.
vi.mock('./hachageEnArrierePlan', () => ({
  deriverPbkdf2EnArrierePlan: (demandes: readonly DemandeDerivation[]) => {
    lots.push(demandes.map((d) => d.secret[0]));
    if (demandes.some((d) => d.secret[0] === 0)) return Promise.reject(new Error('échec'));
    return Promise.resolve(demandes.map((d) => Uint8Array.of(d.secret[0])));
  },
}));

const { deriverDansLeLot } = await import('./lotDerivations');
const demande = (n: number): DemandeDerivation => ({ secret: Uint8Array.of(n), sel: new Uint8Array(16), iterations: 1, longueurCle: 1 });

describe('deriverDansLeLot', () => {
  it('sends the requests of one turn as one batch and gives each caller its own key', async () => {
    lots.length = 0;
    const premier = Promise.all([1, 2, 3].map((n) => deriverDansLeLot(demande(n))));
    // A caller that awaited something quick first still joins the batch.
    const tardif = Promise.resolve().then(() => deriverDansLeLot(demande(4)));
    expect((await premier).map((c) => c[0])).toEqual([1, 2, 3]);
    expect((await tardif)[0]).toBe(4);
    expect(await deriverDansLeLot(demande(5))).toEqual(Uint8Array.of(5));
    expect(lots).toEqual([[1, 2, 3, 4], [5]]);
  });

  it('rejects every request of a batch that failed, and the next batch starts afresh', async () => {
    lots.length = 0;
    const echecs = [0, 6].map((n) => deriverDansLeLot(demande(n)));
    for (const e of echecs) await expect(e).rejects.toThrow('échec');
    expect(await deriverDansLeLot(demande(7))).toEqual(Uint8Array.of(7));
    expect(lots).toEqual([[0, 6], [7]]);
  });
});
