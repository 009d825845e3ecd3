import { describe, expect, it } from 'vitest';
import { uneALaFois } from './uneALaFois';

describe('one run at a time', () => {
  it('ignores presses while a run goes on, then takes the next one, even after a failure', async () => {
    const etats: boolean[] = [];
    const lancer = uneALaFois((e) => etats.push(e));
    let runs = 0;
    let finir = () => {};
    const action = () => {
      runs++;
      return new Promise<void>((ok) => (finir = ok));
    };
    const premier = lancer(action);
    await lancer(action);
    expect(runs).toBe(1);
    finir();
    await premier;
    await expect(lancer(() => Promise.reject(new Error('refus')))).rejects.toThrow('refus');
    const suivant = lancer(action);
    finir();
    await suivant;
    expect(runs).toBe(2);
    expect(etats).toEqual([true, false, true, false, true, false]);
  });
});
