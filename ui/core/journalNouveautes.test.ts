import { describe, expect, it } from 'vitest';
import { blocsJournal, libellePoints } from './journalNouveautes';

describe('news journal filter', () => {
  it.each([
    ['Tout', '5 points'],
    ['Nouveautés', '3 points'],
    ['Améliorations', '1 point'],
    ['Corrections', '1 point'],
  ] as const)('"%s" shows the 2.1.0 block with %s', (filtre, badge) => {
    const blocs = blocsJournal(filtre);
    expect(blocs.map((b) => [b.version, b.actuelle, libellePoints(b.changements.length)])).toEqual([['2.1.0', true, badge]]);
    if (filtre !== 'Tout') expect(blocs[0].changements.every((c) => c.categorie === filtre)).toBe(true);
  });

  it('shows the running version on the first entry and leaves out entries with nothing in the filter', () => {
    const journal = {
      garantie: '',
      versions: [
        { version: '0.0.0', date: '01/01/2027', resume: '', changements: [{ categorie: 'Nouveautés' as const, texte: 'a' }] },
        { version: '2.0.0', date: '01/01/2026', resume: '', changements: [{ categorie: 'Corrections' as const, texte: 'b' }] },
      ],
    };
    expect(blocsJournal('Tout', journal, '2.2.0').map((b) => b.version)).toEqual(['2.2.0', '2.0.0']);
    expect(blocsJournal('Corrections', journal, '2.2.0').map((b) => b.version)).toEqual(['2.0.0']);
  });
});
