import { describe, expect, it } from 'vitest';
import type { Fiche, Tombstone } from '../core/fiche';
import { comparerTable } from './comparerTable';
import { lignesComparaison, ligneModule } from './comparaisonConflit';
import { moduleParTable } from '../core/catalogue';

const T = 'doleances_liaison_mairie';

const fiche = (id: string, version: number | undefined, champs: Record<string, unknown> = {}): Fiche => ({
  id,
  op_uuid: `op-${id}-${version}`,
  version_enregistrement: version as number,
  cree_le: '2026-01-01T00:00:00.000Z',
  modifie_le: '2026-01-01T00:00:00.000Z',
  est_formation: false,
  est_exemple: false,
  ...champs,
});

describe('comparerTable', () => {
  const local = fiche('r', 3, {
    objet_requete: 'Caniveau',
    pieces: { n: 1 },
    familles_impactees: 4,
    ops_anterieures: ['op-r-1', 'op-r-2'],
  });
  it.each<[string, Fiche, 'ajoutes' | 'remplaces' | 'conflits' | 'ignore']>([
    ['an id not held here is added', fiche('autre', 1), 'ajoutes'],
    ['a higher version replaces', fiche('r', 4, { objet_requete: 'Caniveau' }), 'remplaces'],
    ['a lower version is ignored even when different', fiche('r', 2, { objet_requete: 'Autre' }), 'ignore'],
    [
      'same version, only the write time and operation differ: ignored',
      { ...local, modifie_le: '2027-01-01T00:00:00.000Z', op_uuid: 'op-ailleurs', pieces: { n: 1 } },
      'ignore',
    ],
    ['same version, one field differs: conflict', { ...local, objet_requete: 'Forage' }, 'conflits'],
    ['same version, a field only on one side: conflict', { ...local, observations: 'urgent' }, 'conflits'],
    ['same version, a nested value differs: conflict', { ...local, pieces: { n: 2 } }, 'conflits'],
    // Two installations that each loaded the samples hold them with their own creation time.
    [
      'same version, only technical fields the dialog hides differ: ignored',
      { ...local, cree_le: '2026-05-05T00:00:00.000Z', est_exemple: true, op_uuid: 'op-ailleurs' },
      'ignore',
    ],
    ['same version, a value that reads the same: ignored', { ...local, familles_impactees: '4', rang: undefined }, 'ignore'],
    // Records that carry their history are judged by it, not by their numbers.
    [
      'a history holding the local version replaces, even at a lower number',
      fiche('r', 2, { objet_requete: 'Forage', ops_anterieures: ['op-r-3'] }),
      'remplaces',
    ],
    [
      'a history without the local version: conflict, even at a higher number',
      fiche('r', 9, { objet_requete: 'Forage', ops_anterieures: ['op-r-1', 'op-b'] }),
      'conflits',
    ],
    [
      'a version the local history holds: ignored, even at a higher number',
      fiche('r', 9, { objet_requete: 'Forage', op_uuid: 'op-r-2', ops_anterieures: ['op-r-1'] }),
      'ignore',
    ],
    [
      'a version without a history that the local history holds: ignored, even at the same number',
      fiche('r', 3, { objet_requete: 'Forage', op_uuid: 'op-r-1' }),
      'ignore',
    ],
    [
      'parallel histories that read the same: ignored',
      fiche('r', 9, { ...local, op_uuid: 'op-b', version_enregistrement: 9, ops_anterieures: ['op-r-1'] }),
      'ignore',
    ],
  ])('%s', (_nom, entrante, attendu) => {
    const r = comparerTable([fiche('x', 1), local], [entrante], T);
    const classes = { ajoutes: r.ajoutes, remplaces: r.remplaces, conflits: r.conflits.map((c) => c.distant) };
    for (const [cle, liste] of Object.entries(classes)) expect(liste).toEqual(cle === attendu ? [entrante] : []);
    if (attendu === 'conflits')
      expect(r.conflits[0]).toEqual({
        table: T,
        id: 'r',
        local,
        distant: entrante,
        source: 'paquet',
        vu: { version: 3, op_uuid: 'op-r-3' },
      });
  });

  it('does not bring back a copy deleted here, and asks about one changed since', () => {
    const marque = (ops_vues?: string[]): Tombstone => ({
      table: T,
      id: 'g',
      deleted_at: '2026-02-01T00:00:00.000Z',
      deleted_by: 'awa',
      ...(ops_vues ? { ops_vues } : {}),
    });
    const vue = fiche('g', 2, { ops_anterieures: ['op-g-1'] });
    const changee = fiche('g', 3, { ops_anterieures: ['op-g-1', 'op-g-2'] });
    const cas: [Tombstone | undefined, Fiche, Fiche[], Fiche[]][] = [
      [marque(['op-g-1', 'op-g-2']), vue, [], []],
      [marque(['op-g-1', 'op-g-2']), changee, [], [changee]],
      [marque(), vue, [vue], []], // a marker from an older version says nothing of what was seen
      [undefined, vue, [vue], []],
    ];
    for (const [m, entrante, ajoutes, conflits] of cas) {
      const marques = new Map(m ? [['g', m]] : []);
      const r = comparerTable([], [entrante], T, marques);
      expect(r.ajoutes).toEqual(ajoutes);
      expect(r.conflits).toEqual(
        conflits.map((distant) => ({ table: T, id: 'g', local: { id: 'g' }, distant, source: 'paquet', vu: null, suppression: true })),
      );
    }
  });

  it('lets a copy that comes back over a deletion go on from the deleted copy, its own history last', () => {
    // A history cut short no longer shows the deleted copy: the copy comes back.
    const marque: Tombstone = {
      table: T,
      id: 'g',
      deleted_at: '2026-02-01T00:00:00.000Z',
      deleted_by: 'awa',
      ops_vues: ['op-g-1', 'op-g-tel'],
    };
    const marques = new Map([['g', marque]]);
    const changee = fiche('g', 3, { ops_anterieures: ['op-g-2'] });
    expect(comparerTable([], [changee], T, marques).ajoutes).toEqual([{ ...changee, ops_anterieures: ['op-g-1', 'op-g-tel', 'op-g-2'] }]);
    // A copy from an older version, without a history, is written as it came.
    const ancienne = fiche('g', 3);
    expect(comparerTable([], [ancienne], T, marques).ajoutes).toEqual([ancienne]);
  });

  it('takes a missing version as 1 on either side', () => {
    const r = comparerTable([fiche('a', undefined), fiche('b', 1)], [fiche('a', 2), fiche('b', undefined, { objet_requete: 'x' })], T);
    expect(r.remplaces.map((f) => f.id)).toEqual(['a']);
    expect(r.conflits.map((c) => c.id)).toEqual(['b']);
  });
});

describe('conflict comparison rows', () => {
  it('lists local fields first, then the other side new ones, with catalogue labels, "—" for absent and differing rows marked', () => {
    const local = fiche('0123456789abcdef', 2, { objet_requete: 'Caniveau', inconnu: 5, service_destinataire: 'Voirie' });
    const distant = fiche('0123456789abcdef', 2, { service_destinataire: 'Voirie', objet_requete: 'Forage', note: { a: 1 } });
    expect(ligneModule({ table: T, id: local.id })).toMatch(/^Module : .+ · Fiche 0123456789ab ·$/);
    expect(ligneModule({ table: 'table_inconnue', id: 'abc' })).toBe('Module : table_inconnue · Fiche abc ·');
    // A person knows the record by its number, from either side: the id is only the last resort.
    const numero = moduleParTable(T)!.colonnes[0];
    expect(ligneModule({ table: T, id: local.id, local: { ...local, [numero]: 'DOL-2026-04' }, distant })).toMatch(
      / · Fiche DOL-2026-04 ·$/,
    );
    expect(ligneModule({ table: T, id: local.id, local, distant: { ...distant, [numero]: 'DOL-2026-05' } })).toMatch(
      / · Fiche DOL-2026-05 ·$/,
    );
    const lignes = lignesComparaison({ table: T, local, distant });
    expect(lignes.map((l) => [l.cle, l.local, l.distant, l.differe])).toEqual([
      ['objet_requete', 'Caniveau', 'Forage', true],
      ['inconnu', '5', '—', true],
      ['service_destinataire', 'Voirie', 'Voirie', false],
      ['note', '—', '{"a":1}', true],
    ]);
    expect(lignes[0].libelle).not.toBe('objet_requete');
    expect(lignes[1].libelle).toBe('inconnu');
  });
});
