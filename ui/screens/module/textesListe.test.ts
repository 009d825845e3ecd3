import { describe, expect, it } from 'vitest';
import { ligneCompteur } from './textesListe';
import { referenceFiche } from '../../core/referenceFiche';
import { CATALOGUE } from '../../core/catalogue';

describe('list texts', () => {
  it('counts, marks samples and read-only access', () => {
    expect(ligneCompteur([{ est_exemple: true }], true)).toBe('1 élément (exemples)');
    expect(ligneCompteur([{ est_exemple: true }, { est_exemple: false }], false)).toBe('2 éléments · Lecture seule');
    expect(ligneCompteur([], true)).toBe('0 élément');
  });

  it.each(CATALOGUE.map((m) => [m.id, m] as const))('names a record of %s by its number, as the list does, not by its id', (_id, m) => {
    const id = '2523bce0-6efc-4b6a-9d1e-0c8f3a2b1c4d';
    expect(referenceFiche(m, { id, [m.colonnes[0]]: 'REF-2026-017' })).toBe('REF-2026-017');
    // Only a record whose number was left empty falls back to the start of its id.
    expect(referenceFiche(m, { id, [m.colonnes[0]]: '  ' })).toBe('2523bce0');
  });
});
