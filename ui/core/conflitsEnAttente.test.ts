import { beforeEach, describe, expect, it } from 'vitest';
import { ajouterConflits, conflitsEnAttente, viderConflits, type Conflit } from './conflitsEnAttente';
import type { Fiche } from './fiche';

const fiche = (id: string, x: string) => ({ id, x }) as unknown as Fiche;
const conflit = (table: string, id: string, x: string): Conflit => ({
  table,
  id,
  local: fiche(id, 'ici'),
  distant: fiche(id, x),
  source: 'paquet',
});

beforeEach(() => viderConflits());

describe('pending conflicts', () => {
  it('lists each change once, and two different changes of one record one after the other', () => {
    ajouterConflits([conflit('t', 'a', '1'), conflit('t', 'b', '1'), conflit('u', 'a', '1')]);
    // The same packet imported a second time, then a newer version of `a` from elsewhere.
    ajouterConflits([conflit('t', 'a', '1'), conflit('t', 'b', '1'), conflit('t', 'c', '1')]);
    ajouterConflits([conflit('t', 'a', '2')]);
    expect(conflitsEnAttente().map((c) => `${c.table}:${c.id}:${String(c.distant.x)}`)).toEqual([
      't:a:1',
      't:b:1',
      'u:a:1',
      't:c:1',
      't:a:2',
    ]);
  });

  it('tells changes apart by version and operation, and a save from an older copy by what was typed', () => {
    const recu = (op: string, version: number): Conflit => ({
      ...conflit('t', 'a', 'ici'),
      source: 'wifi',
      distant: { id: 'a', op_uuid: op, version_enregistrement: version } as Fiche,
    });
    const tape = (x: string): Conflit => ({
      table: 't',
      id: 'a',
      local: fiche('a', x),
      distant: fiche('a', 'stocké'),
      source: 'enregistrement',
    });
    ajouterConflits([recu('op-1', 2), recu('op-2', 2), recu('op-1', 2), tape('A'), tape('B'), tape('A')]);
    expect(conflitsEnAttente().map((c) => (c.source === 'wifi' ? String(c.distant.op_uuid) : String(c.local.x)))).toEqual([
      'op-1',
      'op-2',
      'A',
      'B',
    ]);
  });
});
