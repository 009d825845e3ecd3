import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { base, CLE_TOMBSTONES, fermerBase } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { conflitsEnAttente, retirerPremierConflit, viderConflits } from '../core/conflitsEnAttente';
import { enregistrerFicheSurVersion, supprimerFiches } from '../core/enregistrements';
import { lireListeTombstones } from '../core/tombstones';
import { ordonnerChaine, verifierChaineJournal } from '../core/journal';
import {
  ACTION_CONFLIT_TIRE,
  ACTION_MUTATION_ECARTEE,
  CLE_MUTATIONS_APPLIQUEES,
  OPS_APPLIQUEES_GARDEES,
  appliquerMutationsTirees,
  lireConflitsTires,
  lireMutationsRetenues,
  motifEcart,
} from './mutationsTirees';
import { resoudreConflit } from './resolutionConflits';

const T = 'budget_participatif_civora';
const journal = async () => ordonnerChaine(await base().journal.orderBy('horodatage').toArray());
const upsert = (id: string, op: string, extra: Record<string, unknown> = {}) => ({
  op_uuid: op,
  type: 'upsert',
  table: T,
  utilisateur: 'kofi',
  record: { id, op_uuid: op, version_enregistrement: 7, est_formation: false, ...extra },
});

beforeEach(async () => {
  viderConflits();
  await baseNeuve();
});
afterEach(() => vi.restoreAllMocks());

describe('pulled changes', () => {
  it('applies upserts and deletes in order under the sender, once per op_uuid, without a local role', async () => {
    const bilan = await appliquerMutationsTirees([
      upsert('r1', 'op-1', { code_piece: 'A' }),
      upsert('r2', 'op-2'),
      upsert('r1', 'op-3', { code_piece: 'B' }),
      { op_uuid: 'op-4', type: 'delete', table: T, id: 'r2', utilisateur: 'kofi' },
      upsert('r1', 'op-3', { code_piece: 'B' }),
    ]);
    expect(bilan).toEqual({ appliquees: 5, ecartees: 0, retenues: 0 });
    const r1 = await base().tableModule(T).get('r1');
    expect(r1).toMatchObject({ code_piece: 'B', version_enregistrement: 2, op_uuid: 'op-3' });
    expect(await base().tableModule(T).get('r2')).toBeUndefined();
    expect((await journal()).map((e) => [e.utilisateur, e.action])).toEqual([
      ['kofi', 'CREATION'],
      ['kofi', 'CREATION'],
      ['kofi', 'MODIFICATION'],
      ['kofi', 'SUPPRESSION_GROUPEE'],
    ]);
    expect(await lireMutationsRetenues()).toEqual([]);
  });

  it('keeps the failed change and every later one for the next cycle, in order', async () => {
    const store = base().tableModule(T);
    const put = vi.spyOn(store, 'put').mockRejectedValueOnce(new Error('QuotaExceededError'));
    const premier = await appliquerMutationsTirees([upsert('r1', 'op-1'), upsert('r2', 'op-2'), upsert('r3', 'op-3')]);
    expect(premier).toEqual({ appliquees: 0, ecartees: 0, retenues: 3 });
    expect((await lireMutationsRetenues()).map((m) => m.op_uuid)).toEqual(['op-1', 'op-2', 'op-3']);
    put.mockRestore();

    // The application restarts: the database is opened afresh and the next pull brings one more.
    fermerBase();
    const second = await appliquerMutationsTirees([upsert('r1', 'op-4', { code_piece: 'après' })]);
    expect(second).toEqual({ appliquees: 4, ecartees: 0, retenues: 0 });
    expect(await base().tableModule(T).get('r1')).toMatchObject({ code_piece: 'après', version_enregistrement: 2 });
    expect(await base().tableModule(T).count()).toBe(3);
    expect(await lireMutationsRetenues()).toEqual([]);
  });

  it('drops a change that can never apply with an audit entry, and goes on', async () => {
    const bilan = await appliquerMutationsTirees([
      { op_uuid: 'x', type: 'upsert', table: 'comptes', record: { id: 'owner', role: 'proprietaire' }, utilisateur: 'kofi' },
      upsert('r1', 'op-1'),
    ]);
    expect(bilan).toEqual({ appliquees: 1, ecartees: 1, retenues: 0 });
    expect(await base().comptes.count()).toBe(0);
    const entrees = await journal();
    expect(entrees[0]).toMatchObject({ utilisateur: 'kofi', action: ACTION_MUTATION_ECARTEE, cible: 'comptes:owner' });
    expect(await verifierChaineJournal()).toMatchObject({ intact: true });
  });

  it('applies a change handed over again after a crash at most once, deletions included', async () => {
    const suppression = { op_uuid: 'op-d', type: 'delete', table: T, id: 'r1', utilisateur: 'kofi' };
    await appliquerMutationsTirees([upsert('r1', 'op-1'), upsert('r2', 'op-2'), upsert('r2', 'op-3', { code_piece: 'B' }), suppression]);
    // The page died before confirming: the same batch comes again.
    fermerBase();
    const bilan = await appliquerMutationsTirees([
      upsert('r1', 'op-1'),
      upsert('r2', 'op-2'),
      upsert('r2', 'op-3', { code_piece: 'B' }),
      suppression,
    ]);
    expect(bilan).toMatchObject({ retenues: 0 });
    expect(await base().tableModule(T).get('r1')).toBeUndefined();
    expect(await base().tableModule(T).get('r2')).toMatchObject({ code_piece: 'B', op_uuid: 'op-3', version_enregistrement: 2 });
    expect((await journal()).map((e) => e.action)).toEqual(['CREATION', 'CREATION', 'MODIFICATION', 'SUPPRESSION_GROUPEE']);
    expect(conflitsEnAttente()).toEqual([]);
  });

  it('applies a numbered change handed over again once, however many were applied since', async () => {
    const numerotee = (m: object, seq: number) => ({ ...m, serie: 's1', seq });
    const lot = [
      numerotee(upsert('r1', 'op-1', { code_piece: 'A' }), 1),
      numerotee(upsert('r1', 'op-2', { code_piece: 'B' }), 2),
      numerotee({ op_uuid: 'op-d', type: 'delete', table: T, id: 'r2', utilisateur: 'kofi' }, 3),
    ];
    await appliquerMutationsTirees(lot);
    const avant = await journal();
    // As many other changes applied since as the op_uuid list holds: these are no longer in it.
    await base().meta.put({
      cle: CLE_MUTATIONS_APPLIQUEES,
      valeur: Array.from({ length: OPS_APPLIQUEES_GARDEES }, (_, i) => `autre-${i}`),
    });
    await base()
      .tableModule(T)
      .put({ ...(await base().tableModule(T).get('r1'))!, id: 'r2' });
    // The confirm was lost: the server hands the same numbered changes over again.
    expect(await appliquerMutationsTirees(lot)).toMatchObject({ retenues: 0 });
    expect(await base().tableModule(T).get('r1')).toMatchObject({ code_piece: 'B', op_uuid: 'op-2', version_enregistrement: 2 });
    expect(await base().tableModule(T).get('r2')).toBeDefined();
    expect(await journal()).toEqual(avant);
    // A later number of the same series applies.
    await appliquerMutationsTirees([numerotee(upsert('r1', 'op-4', { code_piece: 'C' }), 4)]);
    expect(await base().tableModule(T).get('r1')).toMatchObject({ code_piece: 'C', version_enregistrement: 3 });
  });

  it("raises a conflict, kept until settled, for a phone's change laid over an older copy than the owner's save", async () => {
    const proprio = { identifiant: 'awa', role: 'proprietaire' };
    await appliquerMutationsTirees([{ ...upsert('r1', 'op-1', { code_piece: 'A' }), version_precedente: 0, op_precedente: '' }]);
    // The owner saves v2; before it is published the phone changes the server's v1.
    const sauvee = await enregistrerFicheSurVersion(T, { id: 'r1', code_piece: 'proprio' }, 1, proprio);
    expect(sauvee.ok).toBe(true);
    const tiree = { ...upsert('r1', 'op-tel', { code_piece: 'téléphone' }), version_precedente: 1, op_precedente: 'op-1' };
    await appliquerMutationsTirees([tiree]);
    expect(await base().tableModule(T).get('r1')).toMatchObject({ code_piece: 'proprio', version_enregistrement: 2 });
    const attendu = {
      table: T,
      id: 'r1',
      source: 'wifi',
      local: expect.objectContaining({ code_piece: 'proprio' }),
      distant: expect.objectContaining({ code_piece: 'téléphone' }),
    };
    expect(conflitsEnAttente()).toEqual([expect.objectContaining(attendu)]);
    expect((await journal()).at(-1)).toMatchObject({ utilisateur: 'kofi', action: ACTION_CONFLIT_TIRE, cible: `${T}:r1` });
    expect(await lireMutationsRetenues()).toEqual([]);

    // A restart loses the list in memory, not the conflict; the same change again adds nothing.
    viderConflits();
    fermerBase();
    await appliquerMutationsTirees([tiree]);
    expect(conflitsEnAttente()).toEqual([expect.objectContaining(attendu)]);

    expect(await resoudreConflit(conflitsEnAttente()[0], 'distant', proprio)).toMatchObject({ ok: true });
    expect(await base().tableModule(T).get('r1')).toMatchObject({ code_piece: 'téléphone', version_enregistrement: 8 });
    expect(await lireConflitsTires()).toEqual([]);
    expect(await verifierChaineJournal()).toMatchObject({ intact: true });
  });

  it('keeps two pulled changes of one record as two conflicts, and asks the second after the first is settled', async () => {
    const proprio = { identifiant: 'awa', role: 'proprietaire' };
    await appliquerMutationsTirees([{ ...upsert('r1', 'op-1', { code_piece: 'A' }), version_precedente: 0, op_precedente: '' }]);
    await enregistrerFicheSurVersion(T, { id: 'r1', code_piece: 'proprio' }, 1, proprio);
    // Two phones each change the server's copy before the owner's save is published.
    await appliquerMutationsTirees([{ ...upsert('r1', 'op-tel1', { code_piece: 'tel1' }), version_precedente: 1, op_precedente: 'op-1' }]);
    await appliquerMutationsTirees([
      { ...upsert('r1', 'op-tel2', { code_piece: 'tel2' }), version_precedente: 2, op_precedente: 'op-tel1' },
    ]);
    const distants = () => conflitsEnAttente().map((c) => c.distant.code_piece);
    expect(distants()).toEqual(['tel1', 'tel2']);
    expect((await lireConflitsTires()).map((c) => c.distant.code_piece)).toEqual(['tel1', 'tel2']);

    // Both survive a restart; settling the first leaves the second, which then reads the new record.
    viderConflits();
    fermerBase();
    await appliquerMutationsTirees([]);
    expect(distants()).toEqual(['tel1', 'tel2']);
    expect(await resoudreConflit(conflitsEnAttente()[0], 'distant', proprio)).toMatchObject({ ok: true });
    retirerPremierConflit();
    expect((await lireConflitsTires()).map((c) => c.distant.code_piece)).toEqual(['tel2']);
    const second = conflitsEnAttente()[0];
    expect(await resoudreConflit(second, 'local', proprio)).toMatchObject({ ok: false });
    expect(conflitsEnAttente()[0]).toMatchObject({ local: { code_piece: 'tel1' }, distant: { code_piece: 'tel2' } });
    expect(await resoudreConflit(conflitsEnAttente()[0], 'distant', proprio)).toMatchObject({ ok: true });
    expect(await base().tableModule(T).get('r1')).toMatchObject({ code_piece: 'tel2' });
    expect(await lireConflitsTires()).toEqual([]);
  });

  it("holds a pulled deletion of a copy older than the owner's save as a conflict, and applies one of the copy it saw", async () => {
    const proprio = { identifiant: 'awa', role: 'proprietaire' };
    const suppr = (id: string, op: string, version: number, precedente: string) => ({
      op_uuid: op,
      type: 'delete',
      table: T,
      id,
      utilisateur: 'kofi',
      version_precedente: version,
      op_precedente: precedente,
    });
    await appliquerMutationsTirees([
      { ...upsert('r1', 'op-1', { code_piece: 'A' }), version_precedente: 0, op_precedente: '' },
      { ...upsert('r2', 'op-2', { code_piece: 'B' }), version_precedente: 0, op_precedente: '' },
    ]);
    await enregistrerFicheSurVersion(T, { id: 'r1', code_piece: 'proprio' }, 1, proprio);
    await appliquerMutationsTirees([suppr('r1', 'op-d1', 1, 'op-1'), suppr('r2', 'op-d2', 1, 'op-2')]);
    expect(await base().tableModule(T).get('r1')).toMatchObject({ code_piece: 'proprio', version_enregistrement: 2 });
    expect(await base().tableModule(T).get('r2')).toBeUndefined();
    expect(conflitsEnAttente()).toEqual([
      expect.objectContaining({
        id: 'r1',
        source: 'wifi',
        suppressionDistante: true,
        local: expect.objectContaining({ code_piece: 'proprio' }),
      }),
    ]);
    expect((await journal()).slice(-2).map((e) => [e.action, e.cible, e.details])).toEqual([
      [ACTION_CONFLIT_TIRE, `${T}:r1`, 'suppression'],
      ['SUPPRESSION_GROUPEE', T, 'nb=1'],
    ]);

    expect(await resoudreConflit(conflitsEnAttente()[0], 'distant', proprio)).toMatchObject({ ok: true });
    expect(await base().tableModule(T).get('r1')).toBeUndefined();
    expect(await lireConflitsTires()).toEqual([]);
  });

  it('drops a conflict that the record has caught up with instead of asking about two equal sides', async () => {
    const proprio = { identifiant: 'awa', role: 'proprietaire' };
    await appliquerMutationsTirees([{ ...upsert('r1', 'op-1', { code_piece: 'A' }), version_precedente: 0, op_precedente: '' }]);
    await enregistrerFicheSurVersion(T, { id: 'r1', code_piece: 'proprio' }, 1, proprio);
    await appliquerMutationsTirees([
      { ...upsert('r1', 'op-tel', { code_piece: 'téléphone' }), version_precedente: 1, op_precedente: 'op-1' },
    ]);
    const [conflit] = conflitsEnAttente();
    // Another window wrote the phone's value meanwhile.
    await enregistrerFicheSurVersion(T, { id: 'r1', code_piece: 'téléphone' }, 2, proprio);
    const avant = await base().tableModule(T).get('r1');
    expect(await resoudreConflit(conflit, 'local', proprio)).toMatchObject({ ok: true });
    expect(conflitsEnAttente()).toEqual([]);
    expect(await lireConflitsTires()).toEqual([]);
    expect(await base().tableModule(T).get('r1')).toEqual(avant);
  });

  it('goes on from the deleted copy when a pulled save brings a record deleted here back, so its next deletion names that copy', async () => {
    const proprio = { identifiant: 'awa', role: 'proprietaire' };
    const marqueDe = async (id: string) => lireListeTombstones((await base().meta.get(CLE_TOMBSTONES))?.valeur).find((t) => t.id === id);
    await appliquerMutationsTirees([{ ...upsert('r1', 'op-1', { code_piece: 'A' }), version_precedente: 0, op_precedente: '' }]);
    await supprimerFiches(T, ['r1'], proprio);
    // A phone's edit of the copy the owner deleted, accepted before the deletion reached it.
    await appliquerMutationsTirees([{ ...upsert('r1', 'op-2', { code_piece: 'B' }), version_precedente: 1, op_precedente: 'op-1' }]);
    expect(await base().tableModule(T).get('r1')).toMatchObject({ op_uuid: 'op-2', ops_anterieures: ['op-1'] });
    await supprimerFiches(T, ['r1'], proprio);
    // Another installation still holding op-1 must find it among what this deletion had seen.
    expect((await marqueDe('r1'))?.ops_vues).toEqual(['op-1', 'op-2']);
  });

  it('keeps what the first deletion had seen when a pulled deletion of a record already deleted arrives', async () => {
    const marqueDe = async (id: string) => lireListeTombstones((await base().meta.get(CLE_TOMBSTONES))?.valeur).find((t) => t.id === id);
    const suppr = (op: string) => ({
      op_uuid: op,
      type: 'delete',
      table: T,
      id: 'r1',
      utilisateur: 'kofi',
      version_precedente: 2,
      op_precedente: 'op-2',
    });
    await appliquerMutationsTirees([
      { ...upsert('r1', 'op-1'), version_precedente: 0, op_precedente: '' },
      { ...upsert('r1', 'op-2'), version_precedente: 1, op_precedente: 'op-1' },
      suppr('op-d1'),
    ]);
    expect((await marqueDe('r1'))?.ops_vues).toEqual(['op-1', 'op-2']);
    // Two phones deleted the same copy: the second deletion finds nothing left to delete.
    await appliquerMutationsTirees([suppr('op-d2')]);
    expect((await marqueDe('r1'))?.ops_vues).toEqual(['op-1', 'op-2']);
  });

  it.each<[string, unknown, string | null]>([
    ['upsert', upsert('a', 'o'), null],
    ['delete', { type: 'delete', table: T, id: 'a' }, null],
    ['other store', { type: 'delete', table: 'journal', id: 'a' }, 'table inconnue : journal'],
    ['no record', { type: 'upsert', table: T }, 'enregistrement manquant'],
    ['record without id', { type: 'upsert', table: T, record: { x: 1 } }, 'enregistrement manquant'],
    ['delete without id', { type: 'delete', table: T }, 'identifiant manquant'],
    ['unknown kind', { type: 'purge', table: T }, 'type inconnu : purge'],
    ['not an object', 'upsert', 'mutation illisible'],
  ])('%s: %s', (_nom, mutation, motif) => {
    expect(motifEcart(mutation)).toBe(motif);
  });
});
