import { beforeEach, describe, expect, it } from 'vitest';
import { ajouterConflits, conflitsEnAttente, viderConflits, type Conflit } from './conflitsEnAttente';
import type { Fiche } from './fiche';

const fiche = (id: string, x: string) => ({ id, x }) as unknown as Fiche;
const conflit = (table: string, id: string, x: string): Conflit => ({ table, id, local: fiche(id, 'ici'), distant: fiche(id, x), source: 'paquet' });

beforeEach(() => viderConflits());

describe('pending conflicts', () => {
  it('holds one conflict per record: the same record again takes the listed one’s place', () => {
    ajouterConflits([conflit('t', 'a', '1'), conflit('t', 'b', '1'), conflit('u', 'a', '1')]);
    // The same packet imported a second time, with a newer version of `a`.
    ajouterConflits([conflit('t', 'a', '2'), conflit('t', 'b', '1'), conflit('t', 'c', '1')]);
    expect(conflitsEnAttente().map((c) => `${c.table}:${c.id}:${String(c.distant.x)}`)).toEqual(['t:a:2', 't:b:1', 'u:a:1', 't:c:1']);
  });
});
