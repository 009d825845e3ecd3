import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { conflitsEnAttente, viderConflits } from '../core/conflitsEnAttente';
import type { Fiche } from '../core/fiche';
import type { Compte } from '../security/compte';
import { CLE_ANCIENNE_FILE, FileHorsLigne, poserFileSurTables, type MutationWifi } from './fileHorsLigne';
import { CLE_TOKEN_WIFI, SessionCollaborateur } from './sessionCollaborateur';

const T = 'budget_participatif_civora';
const memoire = () => {
  const m = new Map<string, string>();
  return {
    m,
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => void m.set(k, v),
    removeItem: (k: string) => void m.delete(k),
  };
};
const fiche = (id: string, extra: Record<string, unknown> = {}): Fiche =>
  ({
    id,
    op_uuid: `op-${id}`,
    version_enregistrement: 1,
    cree_le: '',
    modifie_le: '',
    est_formation: false,
    est_exemple: false,
    ...extra,
  }) as Fiche;
const upsert = (id: string, op: string, extra: Record<string, unknown> = {}): Extract<MutationWifi, { type: 'upsert' }> => ({
  op_uuid: op,
  type: 'upsert',
  table: T,
  record: fiche(id, { op_uuid: op, ...extra }),
  cree_le: '2026-01-01T00:00:00.000Z',
});
const json = (statut: number, corps: unknown, entetes: Record<string, string> = {}) =>
  new Response(statut === 304 ? null : JSON.stringify(corps), {
    status: statut,
    headers: { 'content-type': 'application/json', ...entetes },
  });

const COMPTES: Record<string, Compte> = Object.fromEntries(
  (
    [
      ['kofi', 'gestionnaire'],
      ['ama', 'operateur'],
      ['lea', 'lecteur'],
    ] as const
  ).map(([identifiant, role]) => [
    identifiant,
    {
      id: `id-${identifiant}`,
      identifiant,
      nom_affiche: identifiant,
      nom_complet: identifiant,
      role,
      sel_hex: '',
      pin_hash_hex: '',
      actif: true,
      cree_le: '',
    },
  ]),
);

interface Envoi {
  qui: string;
  corps: Record<string, unknown>;
}

/**
 * The owner's device as the client sees it: the bearer token names the account ("jeton-<id>"),
 * changes are answered from a script (offline once the script runs out), and the snapshot
 * serves `tables` with an entity tag.
 */
function serveur(reponses: (() => Response)[], tables: Record<string, Fiche[]> = { [T]: [] }) {
  const envois: Envoi[] = [];
  const lectures: { qui: string; siDifferent: string | null; statut: number }[] = [];
  let revision = 1;
  let revoque = false;
  const requete = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    const entetes = new Headers(init?.headers);
    const qui = (entetes.get('Authorization') ?? '').replace('Bearer jeton-', '');
    const chemin = String(url);
    if (chemin.startsWith('/api/wifi/snapshot')) {
      if (revoque) return json(401, { ok: false, erreur: 'Session révoquée par le Propriétaire.' });
      const etag = `"r${revision}-${qui}"`;
      const statut = entetes.get('If-None-Match') === etag ? 304 : 200;
      lectures.push({ qui, siDifferent: entetes.get('If-None-Match'), statut });
      const compte = COMPTES[qui];
      return json(
        statut,
        { ok: true, revision, compte: { identifiant: compte.identifiant, nom_complet: compte.nom_complet, role: compte.role }, tables },
        { etag },
      );
    }
    envois.push({ qui, corps: JSON.parse(String(init?.body)) as Record<string, unknown> });
    revision++;
    const suivante = reponses.shift();
    if (!suivante) throw new TypeError('Failed to fetch');
    return suivante();
  });
  return {
    requete: requete as unknown as typeof fetch,
    envois,
    lectures,
    revoquer: () => (revoque = true),
    changer: () => revision++,
  };
}

let local: ReturnType<typeof memoire>;
let session: ReturnType<typeof memoire>;
let file: FileHorsLigne;
let numero = 0;
beforeEach(() => {
  local = memoire();
  session = memoire();
  vi.stubGlobal('localStorage', local);
  vi.stubGlobal('sessionStorage', session);
  viderConflits();
  file = new FileHorsLigne(`file-essai-${++numero}`);
});
afterEach(() => {
  file.fermer();
  vi.unstubAllGlobals();
});

async function ouverte(requete: typeof fetch, qui = 'kofi') {
  const s = new SessionCollaborateur(requete, file);
  await s.ouvrir(`jeton-${qui}`, COMPTES[qui], {});
  return s;
}

const ops = async (auteur: string) => (await file.enAttente(auteur)).map((e) => e.mutation.op_uuid);
const ok = () => json(200, { ok: true });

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

  it('replaces a queued change with the same op_uuid within one account only, keeps two edits of one record', async () => {
    await file.enfiler('kofi', upsert('a', 'o1', { x: 1 }));
    await file.enfiler('kofi', upsert('a', 'o2', { x: 2 }));
    await file.enfiler('ama', upsert('a', 'o1', { x: 9 }));
    await file.enfiler('kofi', upsert('a', 'o1', { x: 3 }));
    expect(await ops('kofi')).toEqual(['o2', 'o1']);
    expect(await ops('ama')).toEqual(['o1']);
  });

  it('takes an older browser-wide queue over once, with an unknown author that nobody replays', async () => {
    local.setItem(CLE_ANCIENNE_FILE, JSON.stringify([upsert('a', 'o1'), { pas: 'une mutation' }, upsert('b', 'o2')]));
    const srv = serveur([ok, ok]);
    const s = await ouverte(srv.requete, 'kofi');
    await s.synchroniser();
    expect(srv.envois).toEqual([]);
    expect(await file.resume()).toEqual([{ auteur: '', enAttente: 2, refusees: 0, conflits: 0 }]);
    expect(local.getItem(CLE_ANCIENNE_FILE)).toBeNull();
    // The key written again by an older tab is taken over without duplicates.
    local.setItem(CLE_ANCIENNE_FILE, JSON.stringify([upsert('a', 'o1')]));
    expect(await new FileHorsLigne(`file-essai-${numero}`).resume()).toEqual([{ auteur: '', enAttente: 2, refusees: 0, conflits: 0 }]);
    expect(s.lire().tables?.[T]).toEqual([]);
  });
});

describe('collaborator changes and replay', () => {
  it('queues changes made offline, keeps them all when the first replay fails again, then sends them once in order', async () => {
    const srv = serveur([]);
    const s = await ouverte(srv.requete);
    for (const [id, op] of [
      ['a', 'o1'],
      ['a', 'o2'],
      ['b', 'o3'],
    ]) {
      const r = await s.envoyerMutation({ type: 'upsert', table: T, record: upsert(id, op).record, base_version: 0 });
      expect(r).toMatchObject({ ok: true, horsLigne: true });
    }
    expect(s.lire()).toMatchObject({ enLigne: false, enAttente: 3 });
    expect(s.lire().tables?.[T].map((f) => f.op_uuid)).toEqual(['o3', 'o2']);

    await s.rejouerFileHorsLigne();
    expect(await ops('kofi')).toEqual(['o1', 'o2', 'o3']);

    const retour = serveur([ok, ok, ok], { [T]: [fiche('a', { op_uuid: 'o2' }), fiche('b', { op_uuid: 'o3' })] });
    const s2 = await ouverte(retour.requete);
    await s2.synchroniser();
    expect(retour.envois.map((e) => [e.corps.op_uuid, e.corps.force])).toEqual([
      ['o1', false],
      ['o2', false],
      ['o3', false],
    ]);
    expect(await ops('kofi')).toEqual([]);
    expect(s2.lire()).toMatchObject({ enLigne: true, enAttente: 0 });
    expect(s2.lire().tables?.[T].map((f) => f.op_uuid)).toEqual(['o2', 'o3']);
  });

  it('an operator queues offline and signs out; a reader signs in: nothing is sent or dropped; the operator back: sent once under their name', async () => {
    const srv = serveur([]);
    const ama = await ouverte(srv.requete, 'ama');
    await ama.envoyerMutation({ type: 'upsert', table: T, record: upsert('a', 'o1').record, base_version: 0 });
    await ama.envoyerMutation({ type: 'upsert', table: T, record: upsert('b', 'o2').record, base_version: 0 });
    ama.terminer('Vous avez été déconnecté de l’équipe.', true);
    expect(await file.resume()).toEqual([{ auteur: 'ama', enAttente: 2, refusees: 0, conflits: 0 }]);

    const apres = serveur([ok, ok, ok, ok]);
    const lea = await ouverte(apres.requete, 'lea');
    expect(lea.lire()).toMatchObject({ enAttente: 0, refusees: [] });
    expect(lea.lire().tables?.[T]).toEqual([]);
    await lea.synchroniser();
    await lea.rejouerFileHorsLigne();
    lea.terminer('fin');
    expect(apres.envois).toEqual([]);
    expect(await file.resume()).toEqual([{ auteur: 'ama', enAttente: 2, refusees: 0, conflits: 0 }]);

    const ama2 = await ouverte(apres.requete, 'ama');
    expect(ama2.lire()).toMatchObject({ enAttente: 2 });
    await Promise.all([ama2.synchroniser(), ama2.synchroniser()]);
    await ama2.synchroniser();
    expect(apres.envois.map((e) => [e.qui, e.corps.op_uuid])).toEqual([
      ['ama', 'o1'],
      ['ama', 'o2'],
    ]);
    expect(await file.resume()).toEqual([]);
  });

  it.each<[string, (() => Response)[], string[], number, boolean]>([
    ['offline midway keeps that change and the later ones', [ok], ['o2', 'o3'], 0, true],
    ['a busy owner device keeps that change and the later ones', [ok, () => json(503, {})], ['o2', 'o3'], 0, true],
    [
      'a conflict leaves the queue for the dialog',
      [() => json(409, { current: fiche('a', { version_enregistrement: 5 }) }), ok, ok],
      [],
      1,
      true,
    ],
    ['session over keeps the queue and ends the session', [ok, () => json(401, { erreur: 'Session révoquée.' })], ['o2', 'o3'], 0, false],
  ])('replay: %s', async (_nom, reponses, reste, conflits, ouverteEncore) => {
    for (const m of [upsert('a', 'o1'), upsert('a', 'o2'), upsert('b', 'o3')]) await file.enfiler('kofi', m);
    const s = await ouverte(serveur(reponses).requete);
    await s.rejouerFileHorsLigne();
    expect(await ops('kofi')).toEqual(reste);
    expect(conflitsEnAttente()).toHaveLength(conflits);
    expect(s.lire().token !== null).toBe(ouverteEncore);
    if (!ouverteEncore) {
      expect(s.lire()).toMatchObject({ compte: null, tables: null, messageFin: 'Session révoquée.' });
      expect(session.getItem(CLE_TOKEN_WIFI)).toBeNull();
    }
  });

  it('a change says the revision of the copy it was made on, queued ones when replayed too; one too old to be checked is refused for good', async () => {
    const tropAncienne =
      'Modification trop ancienne pour être vérifiée : elle a peut-être déjà été enregistrée. Vérifiez la fiche avant de la saisir à nouveau.';
    const reponses: (() => Response)[] = [];
    const srv = serveur(reponses);
    const s = await ouverte(srv.requete, 'ama');
    await s.envoyerMutation({ type: 'upsert', table: T, record: upsert('a', 'o1').record, base_version: 0 });
    srv.changer();
    reponses.push(() => json(410, { ok: false, erreur: tropAncienne }), ok);
    await s.synchroniser();
    await s.envoyerMutation({ type: 'upsert', table: T, record: upsert('b', 'o2').record, base_version: 0 });
    expect(srv.envois.map((e) => [e.corps.op_uuid, e.corps.revision_vue])).toEqual([
      ['o1', 1],
      ['o1', 1],
      ['o2', 4],
    ]);
    expect(s.lire().refusees.map((e) => [e.mutation.op_uuid, e.refus?.statut, e.refus?.motif])).toEqual([['o1', 410, tropAncienne]]);
  });

  it('a change refused for good lands in the refused list with its reason, and leaves it only when the user says so', async () => {
    await file.enfiler('ama', { op_uuid: 'd1', type: 'delete', table: T, id: 'a', cree_le: '' });
    await file.enfiler('ama', upsert('b', 'o2'));
    await file.enfiler('ama', upsert('c', 'o3'));
    const refus = 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.';
    const srv = serveur([() => json(403, { ok: false, erreur: refus }), () => json(400, { ok: false }), ok]);
    const s = await ouverte(srv.requete, 'ama');
    await s.synchroniser();
    expect(srv.envois.map((e) => e.corps.op_uuid)).toEqual(['d1', 'o2', 'o3']);
    expect(await ops('ama')).toEqual([]);
    expect(s.lire().refusees.map((e) => [e.mutation.op_uuid, e.refus?.statut, e.refus?.motif])).toEqual([
      ['d1', 403, refus],
      ['o2', 400, "Action refusée par l'appareil maître."],
    ]);
    // Refused changes are neither sent again nor laid over the view.
    await s.synchroniser();
    expect(srv.envois).toHaveLength(3);
    expect(s.lire()).toMatchObject({ enAttente: 0 });
    s.terminer('fin');
    expect(await file.resume()).toEqual([{ auteur: 'ama', enAttente: 0, refusees: 2, conflits: 0 }]);

    const s2 = await ouverte(srv.requete, 'ama');
    await s2.oublierRefusee(s2.lire().refusees[0].seq!);
    expect(s2.lire().refusees.map((e) => e.mutation.op_uuid)).toEqual(['o2']);
  });

  it("a 409 opens a Wi-Fi conflict; taking the master version sends nothing and drops the record's queued changes", async () => {
    const courant = fiche('a', { version_enregistrement: 4, x: 'maître' });
    const srv = serveur([() => json(409, { current: courant })]);
    const s = await ouverte(srv.requete);
    const r = await s.envoyerMutation({ type: 'upsert', table: T, record: upsert('a', 'o1', { x: 'moi' }).record, base_version: 2 });
    expect(r).toMatchObject({ ok: false, conflit: true });
    expect(srv.envois[0].corps).toMatchObject({ op_uuid: 'o1', base_version: 2, force: false });
    // Another tab of the same account queued changes meanwhile.
    await file.enfiler('kofi', upsert('a', 'o0'));
    await file.enfiler('kofi', upsert('b', 'o9'));
    const [conflit] = conflitsEnAttente();
    expect(conflit).toMatchObject({ table: T, id: 'a', source: 'wifi', distant: { x: 'maître' }, local: { x: 'moi' } });

    await s.reglerConflit(conflit, 'distant');
    expect(srv.envois).toHaveLength(1);
    expect(await ops('kofi')).toEqual(['o9']);

    await s.reglerConflit(conflit, 'local');
    // Sent on the version the dialog showed, never forced over whatever the master holds now.
    expect(srv.envois[1].corps).toMatchObject({
      type: 'upsert',
      table: T,
      force: false,
      base_version: 4,
      base_op_uuid: 'op-a',
      record: { x: 'moi' },
    });
    expect(srv.envois[1].corps.op_uuid).not.toBe('o1');
    // The send found the device out of reach: it waits in the queue rather than being lost.
    expect((await file.enAttente('kofi')).map((e) => (e.mutation.type === 'upsert' ? e.mutation.record : null))).toEqual([
      expect.objectContaining({ id: 'b' }),
      expect.objectContaining({ id: 'a', x: 'moi' }),
    ]);
  });
});

describe('conflicts kept with the change until the person settles them', () => {
  it('a conflict met on replay outlives a revocation that ends the replay, a new session and a postponement', async () => {
    await file.enfiler('kofi', { ...upsert('a', 'o1', { x: 'moi' }), base_version: 1 });
    await file.enfiler('kofi', upsert('b', 'o2'));
    const maitre = fiche('a', { version_enregistrement: 2, op_uuid: 'op-v2', x: 'maître' });
    const srv = serveur([() => json(409, { conflit: true, current: maitre }), () => json(401, { ok: false, erreur: 'Appareil révoqué.' })]);
    const s = await ouverte(srv.requete);
    await s.synchroniser();
    expect(s.lire().token).toBeNull();
    expect(await file.resume()).toEqual([{ auteur: 'kofi', enAttente: 1, refusees: 0, conflits: 1 }]);

    const attendu = [
      expect.objectContaining({
        id: 'a',
        source: 'wifi',
        local: expect.objectContaining({ x: 'moi' }),
        distant: expect.objectContaining({ x: 'maître' }),
      }),
    ];
    for (const etape of ['nouvelle session', 'Reporter puis rechargement']) {
      if (etape !== 'nouvelle session') viderConflits();
      await ouverte(serveur([]).requete);
      expect(conflitsEnAttente(), etape).toEqual(attendu);
    }
    // Another account's session lists none of it.
    viderConflits();
    await ouverte(serveur([]).requete, 'ama');
    expect(conflitsEnAttente()).toEqual([]);

    const s2 = await ouverte(serveur([]).requete);
    await s2.reglerConflit(conflitsEnAttente()[0], 'distant');
    expect((await file.resume())[0]).toMatchObject({ auteur: 'kofi', conflits: 0 });
  });

  it('a deletion names the copy it was made on; one refused on another copy is a conflict that keeping it sends again on the copy shown', async () => {
    const v5 = fiche('a', { version_enregistrement: 5, op_uuid: 'op-v5', x: 'corrigé ailleurs' });
    const srv = serveur([() => json(409, { conflit: true, current: v5 })]);
    const s = await ouverte(srv.requete);
    const r = await s.envoyerMutation({ type: 'delete', table: T, id: 'a', base_version: 4, base_op_uuid: 'op-v4' });
    expect(r).toMatchObject({ ok: false, conflit: true });
    expect(srv.envois[0].corps).toMatchObject({ type: 'delete', id: 'a', base_version: 4, base_op_uuid: 'op-v4' });
    const [conflit] = conflitsEnAttente();
    expect(conflit).toMatchObject({ id: 'a', suppression: true, distant: { x: 'corrigé ailleurs' } });
    expect(await file.enConflit('kofi')).toHaveLength(1);

    await s.reglerConflit(conflit, 'local');
    expect(srv.envois[1].corps).toMatchObject({ type: 'delete', id: 'a', base_version: 5, base_op_uuid: 'op-v5', force: false });
    expect(await file.enConflit('kofi')).toEqual([]);
  });

  it('a save sent behind a busy queue tells what became of it: conflict, refusal, or sent', async () => {
    const maitre = fiche('n', { version_enregistrement: 3, op_uuid: 'op-v3' });
    const cas: [string, () => Response, Record<string, unknown>][] = [
      ['conflit', () => json(409, { conflit: true, current: maitre }), { ok: false, conflit: true }],
      [
        'refus',
        () => json(403, { ok: false, erreur: 'Action refusée pour votre rôle.' }),
        { ok: false, message: 'Action refusée pour votre rôle.' },
      ],
      ['envoyée', ok, { ok: true }],
    ];
    for (const [nom, reponse, attendu] of cas) {
      viderConflits();
      await file.enfiler('kofi', upsert(`avant-${nom}`, `o-avant-${nom}`));
      const s = await ouverte(serveur([ok, reponse]).requete);
      const r = await s.envoyerMutation({ type: 'upsert', table: T, record: upsert('n', `o-${nom}`).record, base_version: 2 });
      expect(r, nom).toMatchObject(attendu);
      expect(r.ok, nom).toBe(nom === 'envoyée');
    }
  });
});

describe('order and versions of a collaborator’s changes', () => {
  it('a change made while earlier ones wait goes after them, in order, never before', async () => {
    const srv = serveur([ok, ok]);
    await file.enfiler('kofi', upsert('j5', 'o-cree'));
    const s = await ouverte(srv.requete);
    const r = await s.envoyerMutation({
      type: 'upsert',
      table: T,
      record: upsert('j5', 'o-modif', { x: 'suite' }).record,
      base_version: 1,
      base_op_uuid: 'o-cree',
    });
    expect(r).toMatchObject({ ok: true });
    expect(r.horsLigne).toBeUndefined();
    // The later change names the version and the operation it was made from.
    expect(srv.envois.map((e) => [e.corps.op_uuid, e.corps.base_version, e.corps.base_op_uuid])).toEqual([
      ['o-cree', undefined, undefined],
      ['o-modif', 1, 'o-cree'],
    ]);
    expect(await ops('kofi')).toEqual([]);

    // Out of reach: the new change waits behind the older one and says so.
    const hors = serveur([]);
    await file.enfiler('kofi', upsert('j6', 'o-a'));
    const s2 = await ouverte(hors.requete);
    const r2 = await s2.envoyerMutation({ type: 'upsert', table: T, record: upsert('j6', 'o-b').record, base_version: 1 });
    expect(r2).toMatchObject({ ok: true, horsLigne: true });
    expect(hors.envois.map((e) => e.corps.op_uuid)).toEqual(['o-a']);
    expect(await ops('kofi')).toEqual(['o-a', 'o-b']);
  });

  it("keeping the local version after the master moved again asks again with the master's newer version", async () => {
    const v4 = fiche('a', { version_enregistrement: 4, op_uuid: 'op-v4', x: 'maître 4' });
    const v5 = fiche('a', { version_enregistrement: 5, op_uuid: 'op-v5', x: 'maître 5' });
    const srv = serveur([() => json(409, { current: v4 }), () => json(409, { current: v5 })]);
    const s = await ouverte(srv.requete);
    await s.envoyerMutation({ type: 'upsert', table: T, record: upsert('a', 'o1', { x: 'moi' }).record, base_version: 3 });
    const [conflit] = conflitsEnAttente();
    await s.reglerConflit(conflit, 'local');
    expect(srv.envois[1].corps).toMatchObject({ force: false, base_version: 4, base_op_uuid: 'op-v4' });
    // One conflict for the record, now against v5.
    expect(conflitsEnAttente()).toEqual([
      expect.objectContaining({
        id: 'a',
        local: expect.objectContaining({ x: 'moi' }),
        distant: expect.objectContaining({ x: 'maître 5' }),
      }),
    ]);
  });
});

describe('polling the owner’s copy', () => {
  it('asks for the copy only when it changed, keeps the view on 304, and still sees a revocation at once', async () => {
    const srv = serveur([], { [T]: [fiche('a')] });
    const s = await ouverte(srv.requete);
    const vue = s.lire().tables;
    await s.rafraichirSnapshot();
    await s.rafraichirSnapshot();
    expect(srv.lectures.map((l) => [l.siDifferent, l.statut])).toEqual([
      [null, 200],
      ['"r1-kofi"', 304],
      ['"r1-kofi"', 304],
    ]);
    expect(s.lire().tables).toBe(vue);

    srv.changer();
    await s.rafraichirSnapshot();
    expect(srv.lectures.at(-1)).toMatchObject({ siDifferent: '"r1-kofi"', statut: 200 });
    await s.rafraichirSnapshot();
    expect(srv.lectures.at(-1)).toMatchObject({ siDifferent: '"r2-kofi"', statut: 304 });

    srv.revoquer();
    await s.rafraichirSnapshot();
    expect(s.lire()).toMatchObject({ token: null, tables: null, messageFin: 'Session révoquée par le Propriétaire.' });

    // A new session starts without a tag: its first read brings the whole copy.
    const s2 = await ouverte(serveur([], { [T]: [fiche('a')] }).requete);
    expect(s2.lire().tables?.[T]).toHaveLength(1);
  });
});
