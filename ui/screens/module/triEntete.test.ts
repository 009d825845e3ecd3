import { describe, expect, it } from 'vitest';
import { clicEntete, doubleClicEntete, type TriEntete } from './triEntete';

describe('wide list headings', () => {
  const depart: TriEntete = { tri: { colonne: 'date_acte', sens: 'desc' }, avantClic: null };
  // A double click arrives as click (1), click (2), dblclick.
  const doubleClic = (e: TriEntete, cle: string) => doubleClicEntete(clicEntete(clicEntete(e, cle, 1), cle, 2), cle);

  it('leaves the sort as it was after a double click, on the sorted column or another', () => {
    expect(doubleClic(depart, 'timbre_frais').tri).toEqual(depart.tri);
    expect(doubleClic(depart, 'date_acte').tri).toEqual(depart.tri);
    const trie = clicEntete(depart, 'timbre_frais', 1);
    expect(doubleClic(trie, 'timbre_frais').tri).toEqual({ colonne: 'timbre_frais', sens: 'asc' });
  });

  it('sorts at each single click or key press, and a double click elsewhere undoes nothing of it', () => {
    const un = clicEntete(depart, 'timbre_frais', 1);
    const deux = clicEntete(un, 'timbre_frais', 0);
    expect([un.tri, deux.tri]).toEqual([
      { colonne: 'timbre_frais', sens: 'asc' },
      { colonne: 'timbre_frais', sens: 'desc' },
    ]);
    expect(doubleClicEntete(deux, 'date_acte').tri).toEqual(deux.tri);
  });
});
