import { describe, expect, it } from 'vitest';
import { cibleAffichee } from './ciblesJournal';
import { CATALOGUE } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';

describe('journal targets on screen', () => {
  const m2 = CATALOGUE[1];
  const tenue = { id: '2523bce0-6efc-4b6a', [m2.colonnes[0]]: 'DOL-2026-004' } as unknown as Fiche;
  const fiches = new Map([[`${m2.table}:${tenue.id}`, tenue]]);
  it.each([
    ['a record still held, by its number', `${m2.table}:${tenue.id}`, `${m2.nomCourt} · DOL-2026-004`],
    ['a record deleted since, by the start of its id', `${m2.table}:9f8e7d6c-5b4a`, `${m2.nomCourt} · 9f8e7d6c`],
    ['a target that is not a record, as stored', 'base_locale', 'base_locale'],
    ['an unknown table, as stored', 'inconnue:abc', 'inconnue:abc'],
  ])('names %s', (_cas, cible, attendu) => {
    expect(cibleAffichee(cible, fiches)).toBe(attendu);
  });
});
