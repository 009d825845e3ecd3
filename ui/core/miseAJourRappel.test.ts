import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CLE_ANCRE_RAPPEL, CLE_DERNIERE_VERIFICATION, noterVerificationReussie, verificationMiseAJourDue } from './miseAJourRappel';

const JOUR = 24 * 60 * 60 * 1000;

describe('update reminder', () => {
  let stock: Map<string, string>;
  beforeEach(() => {
    stock = new Map();
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => stock.get(k) ?? null,
      setItem: (k: string, v: string) => void stock.set(k, v),
      removeItem: (k: string) => void stock.delete(k),
    });
  });
  afterEach(() => vi.unstubAllGlobals());

  it('becomes due 30 days after the first start when no check was ever made', () => {
    const debut = Date.UTC(2026, 11, 1);
    expect(verificationMiseAJourDue(debut)).toBe(false);
    expect(stock.get(CLE_ANCRE_RAPPEL)).toBe(String(debut));
    expect(verificationMiseAJourDue(debut + 30 * JOUR)).toBe(false);
    expect(verificationMiseAJourDue(debut + 30 * JOUR + 1)).toBe(true);
  });

  it('counts from the last manifest read once there is one', () => {
    const debut = Date.UTC(2026, 0, 1);
    stock.set(CLE_ANCRE_RAPPEL, String(debut));
    noterVerificationReussie(debut + 40 * JOUR);
    expect(stock.get(CLE_DERNIERE_VERIFICATION)).toBe(String(debut + 40 * JOUR));
    expect(verificationMiseAJourDue(debut + 41 * JOUR)).toBe(false);
    expect(verificationMiseAJourDue(debut + 71 * JOUR)).toBe(true);
  });

  it('is never due when storage fails or holds nonsense', () => {
    stock.set(CLE_ANCRE_RAPPEL, 'abc');
    expect(verificationMiseAJourDue(Date.now() + 1000 * JOUR)).toBe(false);
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('x');
      },
      setItem: () => {
        throw new Error('x');
      },
    });
    expect(verificationMiseAJourDue(Date.now())).toBe(false);
  });
});
