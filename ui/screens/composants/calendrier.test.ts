import { describe, expect, it } from 'vitest';
import { ANNEES_CALENDRIER, bornerAnnee, dateDuJour, grilleMois, moisInitial } from './calendrier';

describe('calendar grid', () => {
  it('starts weeks on Monday', () => {
    // 1 February 2026 is a Sunday: six blanks, then 28 days.
    const fevrier = grilleMois({ annee: 2026, mois: 2 });
    expect(fevrier.slice(0, 7)).toEqual([null, null, null, null, null, null, 1]);
    expect(fevrier.filter((c) => c !== null)).toHaveLength(28);
    // 1 June 2026 is a Monday: no blank; 2028 is a leap year.
    expect(grilleMois({ annee: 2026, mois: 6 })[0]).toBe(1);
    expect(grilleMois({ annee: 2028, mois: 2 }).at(-1)).toBe(29);
  });

  it('keeps years between 1920 and 2050', () => {
    expect([bornerAnnee(1925 - 10), bornerAnnee(2045 + 10)]).toEqual([1920, 2050]);
    expect(ANNEES_CALENDRIER).toHaveLength(131);
    // A typed 1905 is a valid date, but the lists cannot show it.
    expect(moisInitial('15/03/1905')).toEqual({ annee: 1920, mois: 3 });
    expect(moisInitial('30/02/2026', new Date(2027, 6, 4))).toEqual({ annee: 2027, mois: 7 });
    expect(dateDuJour(2026, 11, 5)).toBe('05/11/2026');
  });
});
