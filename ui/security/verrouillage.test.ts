import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LIMITE_PROPRIETAIRE_MS, MinuterieVerrou, RAISON_ARRIERE_PLAN, RAISON_INACTIVITE, horlogeSysteme } from './verrouillage';

const MIN = 60_000;

describe('automatic lock', () => {
  let surExpiration: ReturnType<typeof vi.fn<(raison: string) => void>>;
  let m: MinuterieVerrou;
  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
    surExpiration = vi.fn<(raison: string) => void>();
    m = new MinuterieVerrou(
      { limiteMs: LIMITE_PROPRIETAIRE_MS, raisonInactivite: RAISON_INACTIVITE, raisonArrierePlan: RAISON_ARRIERE_PLAN, surExpiration },
      horlogeSysteme,
    );
    m.demarrer();
  });
  afterEach(() => {
    m.arreter();
    vi.useRealTimers();
  });

  it('locks at the first 15-second check once 15 minutes have passed without activity', () => {
    vi.advanceTimersByTime(15 * MIN - 1);
    expect(surExpiration).not.toHaveBeenCalled();
    vi.advanceTimersByTime(15_000);
    expect(surExpiration).toHaveBeenCalledExactlyOnceWith(RAISON_INACTIVITE);
    expect(m.active).toBe(false);
    vi.advanceTimersByTime(60 * MIN);
    expect(surExpiration).toHaveBeenCalledOnce();
  });

  it('starts the 15 minutes again at each activity', () => {
    vi.advanceTimersByTime(10 * MIN);
    m.activite();
    vi.advanceTimersByTime(14 * MIN);
    expect(surExpiration).not.toHaveBeenCalled();
    vi.advanceTimersByTime(MIN + 15_000);
    expect(surExpiration).toHaveBeenCalledWith(RAISON_INACTIVITE);
  });

  it('forgets 14 minutes in the background, then counts the next hiding from zero', () => {
    m.masquee();
    vi.setSystemTime(14 * MIN);
    m.visible();
    m.activite();
    expect(surExpiration).not.toHaveBeenCalled();
    vi.setSystemTime(20 * MIN);
    m.masquee();
    vi.setSystemTime(34 * MIN);
    m.activite();
    m.visible();
    expect(surExpiration).not.toHaveBeenCalled();
    m.masquee();
    vi.setSystemTime(49 * MIN);
    m.visible();
    expect(surExpiration).toHaveBeenCalledExactlyOnceWith(RAISON_ARRIERE_PLAN);
  });

  it('ignores activity and visibility while stopped', () => {
    m.arreter();
    m.masquee();
    vi.setSystemTime(60 * MIN);
    m.visible();
    vi.advanceTimersByTime(30 * MIN);
    expect(surExpiration).not.toHaveBeenCalled();
  });
});
