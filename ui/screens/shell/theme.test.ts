import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lireTheme, appliquerTheme } from './theme';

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
class StockageCasse {
  getItem(): string {
    throw new Error('SecurityError');
  }
  setItem(): void {
    throw new Error('QuotaExceeded');
  }
  removeItem(): void {
    throw new Error('SecurityError');
  }
}

let local: StockageMemoire;
beforeEach(() => {
  local = new StockageMemoire();
  vi.stubGlobal('localStorage', local);
});
afterEach(() => vi.unstubAllGlobals());

describe('theme', () => {
  it.each([
    ['nothing stored', {}, 'clair'],
    ['global dark', { 'mavelo-theme': 'sombre' }, 'sombre'],
    ['global wins over the account', { 'mavelo-theme': 'clair', 'mavelo-theme-c1': 'sombre' }, 'clair'],
    ['account when global is invalid', { 'mavelo-theme': 'violet', 'mavelo-theme-c1': 'sombre' }, 'sombre'],
  ])('reads %s', (_n, stocke, attendu) => {
    for (const [k, v] of Object.entries(stocke)) local.setItem(k, v);
    expect(lireTheme('c1')).toBe(attendu);
  });

  it('writes the global and per-account keys; a broken storage gives the light theme', () => {
    const racine = { setAttribute: vi.fn() } as unknown as HTMLElement;
    appliquerTheme('sombre', 'c1', racine);
    expect(racine.setAttribute).toHaveBeenCalledWith('data-theme', 'sombre');
    expect([local.getItem('mavelo-theme'), local.getItem('mavelo-theme-c1')]).toEqual(['sombre', 'sombre']);
    vi.stubGlobal('localStorage', new StockageCasse());
    expect(lireTheme('c1')).toBe('clair');
    expect(() => appliquerTheme('clair', 'c1', racine)).not.toThrow();
  });
});
