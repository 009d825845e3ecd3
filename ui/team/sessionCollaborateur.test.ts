import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { conflitsEnAttente, viderConflits } from '../core/conflitsEnAttente';
import type { Fiche } from '../core/fiche';
import { enfiler, lireFile, poserFileSurTables, type MutationWifi } from './fileHorsLigne';
import { CLE_TOKEN_WIFI, SessionCollaborateur } from './sessionCollaborateur';

const T = 'budget_participatif_civora';
const memoire = () => {
  const m = new Map<string, string>();
  return { m, getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), removeItem: (k: string) => void m.delete(k) };
};
const fiche = (id: string, extra: Record<string, unknown> = {}): Fiche =>
  ({ id, op_uuid: `op-${id}`, version_enregistrement: 1, cree_le: '', modifie_le: '', est_formation: false, est_exemple: false, ...extra }) as Fiche;
const upsert = (id: string, op: string, extra: Record<string, unknown> = {}): Extract<MutationWifi, { type: 'upsert' }> => ({
  op_uuid: op,
  type: 'upsert',
  table: T,
  record: fiche(id, { op_uuid: op, ...extra }),
  cree_le: '2026-01-01T00:00:00.000Z',
});
const json = (statut: number, corps: unknown) =>
  new Response(JSON.stringify(corps), { status: statut, headers: { 'content-type': 'application/json' } });

/** A server that answers mutations from a script and serves `tables` as its snapshot. */
function serveur(reponses: (() => Response)[], tables: Record<string, Fiche[]> = { [T]: [] }) {
  const envois: Record<string, unknown>[] = [];
  let revision = 1;
  const requete = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    const chemin = String(url);
    if (chemin.startsWith('/api/wifi/snapshot')) {
      return json(200, { ok: true, revision, compte: { identifiant: 'kofi', nom_complet: 'Kofi A.', role: 'gestionnaire' }, tables });
    }
    envois.push(JSON.parse(String(init?.body)) as Record<string, unknown>);
    revision++;
    const suivante = reponses.shift();
    if (!suivante) throw new TypeError('Failed to fetch');
    return suivante();
  });
  return { requete: requete as unknown as typeof fetch, envois };
}

let local: ReturnType<typeof memoire>;
let session: ReturnType<typeof memoire>;
beforeEach(() => {
  local = memoire();
  session = memoire();
  vi.stubGlobal('localStorage', local);
  vi.stubGlobal('sessionStorage', session);
  viderConflits();
});
afterEach(() => vi.unstubAllGlobals());

async function ouverte(requete: typeof fetch) {
  const s = new SessionCollaborateur(requete);
  await s.ouvrir('jeton', { id: 'c1', identifiant: 'kofi', nom_affiche: 'Kofi', nom_complet: 'Kofi A.', role: 'gestionnaire', sel_hex: '', pin_hash_hex: '', actif: true, cree_le: '' }, {});
  return s;
}

describe('offline queue rules', () => {
  it('lays the queue over the tables in order', () => {
    const tables = { [T]: [fiche('a', { x: 1 }), fiche('b')] };
    const vue = poserFileSurTables(tables, [
      upsert('c', 'o1'),
      upsert('a', 'o2', { x: 2 }),
      { op_uuid: 'o3', type: 'delete', table: T, id: 'b', cree_le: '' },
      upsert('b', 'o4', { x: 4 }),
    ]);
    expect(vue[T].map((f) => [f.id, f.x])).toEqual([
      ['b', 4],
      ['c', undefined],
      ['a', 2],
    ]);
    expect(tables[T]).toHaveLength(2);
  });

  it('replaces a queued change with the same op_uuid, keeps two edits of one record', () => {
    let file = enfiler([], upsert('a', 'o1', { x: 1 }));
    file = enfiler(file, upsert('a', 'o2', { x: 2 }));
    file = enfiler(file, upsert('a', 'o1', { x: 3 }));
    expect(file.map((m) => m.op_uuid)).toEqual(['o2', 'o1']);
  });
});

describe('collaborator changes and replay', () => {
  it('queues changes made offline, keeps them all when the first replay fails again, then sends them once in order', async () => {
    const srv = serveur([]);
    const s = await ouverte(srv.requete);
    for (const [id, op] of [['a', 'o1'], ['a', 'o2'], ['b', 'o3']]) {
      const r = await s.envoyerMutation({ type: 'upsert', table: T, record: upsert(id, op).record, base_version: 0 });
      expect(r).toMatchObject({ ok: true, horsLigne: true });
    }
    expect(s.lire()).toMatchObject({ enLigne: false, enAttente: 3 });
    expect(s.lire().tables?.[T].map((f) => f.op_uuid)).toEqual(['o3', 'o2']);

    await s.rejouerFileHorsLigne();
    expect(lireFile().map((m) => m.op_uuid)).toEqual(['o1', 'o2', 'o3']);

    const ok = () => json(200, { ok: true });
    const retour = serveur([ok, ok, ok], { [T]: [fiche('a', { op_uuid: 'o2' }), fiche('b', { op_uuid: 'o3' })] });
    const s2 = await ouverte(retour.requete);
    await s2.synchroniser();
    expect(retour.envois.map((e) => [e.op_uuid, e.force])).toEqual([
      ['o1', false],
      ['o2', false],
      ['o3', false],
    ]);
    expect(lireFile()).toEqual([]);
    expect(s2.lire()).toMatchObject({ enLigne: true, enAttente: 0 });
    expect(s2.lire().tables?.[T].map((f) => f.op_uuid)).toEqual(['o2', 'o3']);
  });

  it.each<[string, (() => Response)[], string[], number, boolean]>([
    ['offline midway keeps that change and the later ones', [() => json(200, { ok: true })], ['o2', 'o3'], 0, true],
    ['a refusal drops the change and goes on', [() => json(403, { erreur: 'non' }), () => json(200, { ok: true }), () => json(200, { ok: true })], [], 0, true],
    [
      'a conflict leaves the queue for the dialog',
      [() => json(409, { current: fiche('a', { version_enregistrement: 5 }) }), () => json(200, { ok: true }), () => json(200, { ok: true })],
      [],
      1,
      true,
    ],
    ['session over keeps the queue and ends the session', [() => json(200, { ok: true }), () => json(401, { erreur: 'Session révoquée.' })], ['o1', 'o2', 'o3'], 0, false],
  ])('replay: %s', async (_nom, reponses, reste, conflits, ouverteEncore) => {
    local.setItem('mavelo-wifi-offline-queue', JSON.stringify([upsert('a', 'o1'), upsert('a', 'o2'), upsert('b', 'o3')]));
    const s = await ouverte(serveur(reponses).requete);
    await s.rejouerFileHorsLigne();
    expect(lireFile().map((m) => m.op_uuid)).toEqual(reste);
    expect(conflitsEnAttente()).toHaveLength(conflits);
    expect(s.lire().token !== null).toBe(ouverteEncore);
    if (!ouverteEncore) {
      expect(s.lire()).toMatchObject({ compte: null, tables: null, messageFin: 'Session révoquée.' });
      expect(session.getItem(CLE_TOKEN_WIFI)).toBeNull();
    }
  });

  it('a 409 opens a Wi-Fi conflict; taking the master version sends nothing and drops the record\'s queued changes', async () => {
    const courant = fiche('a', { version_enregistrement: 4, x: 'maître' });
    const srv = serveur([() => json(409, { current: courant })]);
    local.setItem('mavelo-wifi-offline-queue', JSON.stringify([upsert('a', 'o0'), upsert('b', 'o9')]));
    const s = await ouverte(srv.requete);
    const r = await s.envoyerMutation({ type: 'upsert', table: T, record: upsert('a', 'o1', { x: 'moi' }).record, base_version: 2 });
    expect(r).toMatchObject({ ok: false, conflit: true });
    expect(srv.envois[0]).toMatchObject({ op_uuid: 'o1', base_version: 2, force: false });
    const [conflit] = conflitsEnAttente();
    expect(conflit).toMatchObject({ table: T, id: 'a', source: 'wifi', distant: { x: 'maître' }, local: { x: 'moi' } });

    await s.reglerConflit(conflit, 'distant');
    expect(srv.envois).toHaveLength(1);
    expect(lireFile().map((m) => m.op_uuid)).toEqual(['o9']);

    await s.reglerConflit(conflit, 'local');
    expect(srv.envois[1]).toMatchObject({ type: 'upsert', table: T, force: true, base_version: 4, record: { x: 'moi' } });
    expect(srv.envois[1].op_uuid).not.toBe('o1');
  });
});
