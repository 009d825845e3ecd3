import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { acquitterMiseAJour, comparerVersions, detecterMiseAJour } from './postMiseAJour';

class StockageMemoire {
  m = new Map<string, string>();
  getItem(k: string) {
    return this.m.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.m.set(k, String(v));
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
}

describe('post-update card', () => {
  let local: StockageMemoire;
  beforeEach(() => {
    local = new StockageMemoire();
    vi.stubGlobal('localStorage', local);
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['2.0.9', '2.1.0', -1],
    ['v2.1.0', '2.1', 0],
    ['2.10.0', '2.9.9', 1],
    ['v2.2', '2.1.9', 1],
    ['x.1', '0.1.0', 0],
  ])('compares %s and %s', (a, b, attendu) => expect(comparerVersions(a, b)).toBe(attendu));

  it('shows after an upgrade until acknowledged, never on a first start or a downgrade', () => {
    expect(detecterMiseAJour('2.1.0')).toBe(false);
    local.setItem('mavelo-last-seen-app-version', '2.0.9');
    expect(detecterMiseAJour('2.1.0')).toBe(true);
    expect(detecterMiseAJour('2.1.0')).toBe(true);
    acquitterMiseAJour('2.1.0');
    expect(detecterMiseAJour('2.1.0')).toBe(false);
    local.setItem('mavelo-last-seen-app-version', '2.2.0');
    expect(detecterMiseAJour('2.1.0')).toBe(false);
    expect(local.getItem('mavelo-last-seen-app-version')).toBe('2.1.0');
  });

  it('shows nothing when storage fails', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('x');
      },
      setItem: () => {
        throw new Error('x');
      },
    });
    expect(detecterMiseAJour('2.1.0')).toBe(false);
  });
});
