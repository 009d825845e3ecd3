import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ResultatTirage } from '../bridge/serveurWifi';
import { base, CLE_INVITATIONS, fermerBase } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { enregistrerFiche } from '../core/enregistrements';
import { ordonnerChaine } from '../core/journal';
import { CyclePartage, dependancesHote, type DependancesCycle } from './cyclePartage';
import { apresRevocation, definirEtatPartage, etatPartage, prendreComptesDuServeur } from './relaisPartage';
import { etatPartageParDefaut } from '../bridge/serveurWifi';
import { CopiePartagee } from './snapshotWifi';

const T = 'budget_participatif_civora';
const vide = (): ResultatTirage => ({ mutations: [], sessions: [], revision: 3 });

function banc(tirages: ResultatTirage[] = []) {
  const publier = vi.fn(async (_snapshotJson: string) => ({ ok: true, revision: 4 }));
  const copie = new CopiePartagee();
  const construire = vi.fn(() => copie.construire());
  const dep: DependancesCycle = {
    ...dependancesHote,
    tirer: vi.fn(async () => tirages.shift() ?? vide()),
    publier,
    construire,
    oublierCopie: () => copie.oublier(),
  };
  return { dep, publier, construire };
}

beforeEach(async () => {
  await baseNeuve();
  definirEtatPartage({ ...etatPartageParDefaut(), actif: true, url_base: 'http://192.168.1.20:47820' });
});

describe('owner pull cycle', () => {
  it('hands the server a fresh copy only when the data changed', async () => {
    const { dep, construire, publier } = banc([
      vide(),
      vide(),
      { ...vide(), mutations: [{ op_uuid: 'o1', type: 'upsert', table: T, record: { id: 'r1' }, utilisateur: 'kofi' }] },
      vide(),
    ]);
    const appliquees = vi.fn();
    const cycle = new CyclePartage(dep, { surFichesAppliquees: appliquees });
    await cycle.tirerEtAppliquer();
    await cycle.tirerEtAppliquer();
    expect(construire).toHaveBeenCalledTimes(1);

    await cycle.tirerEtAppliquer();
    expect(appliquees).toHaveBeenCalledTimes(1);
    expect(construire).toHaveBeenCalledTimes(2);
    const copie = JSON.parse(publier.mock.calls[1][0]) as { tables: Record<string, { id: string }[]> };
    expect(copie.tables[T].map((f) => f.id)).toEqual(['r1']);

    await enregistrerFiche(T, { id: 'r2' }, { identifiant: 'awa', role: 'proprietaire' });
    await cycle.tirerEtAppliquer();
    expect(construire).toHaveBeenCalledTimes(3);
    expect(etatPartage().revision).toBe(3);
  });

  it('publishes again after a failed hand-over, and runs one cycle at a time', async () => {
    const { dep, publier } = banc();
    publier.mockRejectedValueOnce(new Error('hôte occupé'));
    const cycle = new CyclePartage(dep);
    const [a, b] = await Promise.all([cycle.tirerEtAppliquer(), cycle.tirerEtAppliquer()]);
    expect([a, b]).toEqual([true, false]);
    expect(dep.tirer).toHaveBeenCalledTimes(1);
    await cycle.tirerEtAppliquer();
    expect(publier).toHaveBeenCalledTimes(2);
  });

  it('a PIN check waits for the cycle in flight and one more, so credentials personalised meanwhile are stored first', async () => {
    await base().comptes.put({
      id: 'c1',
      identifiant: 'kofi',
      role: 'operateur',
      actif: true,
      sel_hex: 'aa',
      pin_hash_hex: 'p0',
      premier_acces: true,
    });
    const { dep } = banc();
    let liberer = () => undefined as void;
    const retenu = new Promise<void>((ok) => (liberer = ok));
    const personnalise = { id: 'c1', sel_hex: 'bb', pin_hash_hex: 'p1', mot_de_passe_hash_hex: 'm1', premier_acces: false };
    // The first pull left the server before the first access; the second one carries it.
    dep.tirer = vi
      .fn<DependancesCycle['tirer']>()
      .mockImplementationOnce(async () => (await retenu, vide()))
      .mockImplementationOnce(async () => ({ ...vide(), comptes_maj: [personnalise] }));
    const cycle = new CyclePartage(dep);
    cycle.demarrer();
    try {
      const enVol = cycle.tirerEtAppliquer();
      let pret = false;
      const attente = prendreComptesDuServeur().then(() => (pret = true));
      await new Promise((ok) => setTimeout(ok, 20));
      expect(pret).toBe(false);
      liberer();
      await Promise.all([enVol, attente]);
      expect(dep.tirer).toHaveBeenCalledTimes(2);
      expect(await base().comptes.get('c1')).toMatchObject({ sel_hex: 'bb', pin_hash_hex: 'p1', premier_acces: false });
    } finally {
      cycle.arreter();
    }
  });

  it('takes back personalised credentials only, so a revocation made here stands', async () => {
    await base().comptes.put({
      id: 'c1',
      identifiant: 'kofi',
      role: 'operateur',
      actif: false,
      sel_hex: 'aa',
      pin_hash_hex: 'p0',
      premier_acces: true,
    });
    const { dep } = banc([
      {
        ...vide(),
        comptes_maj: [
          {
            id: 'c1',
            identifiant: 'kofi',
            role: 'gestionnaire',
            actif: true,
            sel_hex: 'bb',
            pin_hash_hex: 'p1',
            mot_de_passe_hash_hex: 'm1',
            premier_acces: false,
          },
          { id: 'inconnu', identifiant: 'x', role: 'proprietaire', actif: true },
        ],
        invitations_maj: [{ code: '123456', statut: 'utilisee' }],
      },
    ]);
    const equipe = vi.fn();
    await new CyclePartage(dep, { surEquipeModifiee: equipe }).tirerEtAppliquer();
    expect(await base().comptes.toArray()).toEqual([
      {
        id: 'c1',
        identifiant: 'kofi',
        role: 'operateur',
        actif: false,
        sel_hex: 'bb',
        pin_hash_hex: 'p1',
        mot_de_passe_hash_hex: 'm1',
        premier_acces: false,
      },
    ]);
    expect((await base().meta.get(CLE_INVITATIONS))?.valeur).toEqual([expect.objectContaining({ code: '123456', statut: 'utilisee' })]);
    expect(equipe).toHaveBeenCalledTimes(1);
  });

  it("merges the server's invitations by code: one created here between two cycles stays, one ended here stays ended", async () => {
    const inv = (code: string, statut: string) => ({ code, statut, identifiant: `i${code}` });
    // The owner created 333333 and cancelled 222222 after the server's list was taken.
    await base().meta.put({ cle: CLE_INVITATIONS, valeur: [inv('333333', 'active'), inv('222222', 'annulee'), inv('111111', 'active')] });
    const { dep } = banc([{ ...vide(), invitations_maj: [inv('222222', 'active'), inv('111111', 'consommee')] }]);
    await new CyclePartage(dep).tirerEtAppliquer();
    const stockees = ((await base().meta.get(CLE_INVITATIONS))?.valeur as { code: string; statut: string }[]).map((i) => [
      i.code,
      i.statut,
    ]);
    expect(stockees).toEqual([
      ['333333', 'active'],
      ['222222', 'annulee'],
      ['111111', 'consommee'],
    ]);
  });

  it('hands over an account revoked here at once, even when the journal did not move', async () => {
    await base().comptes.put({ id: 'c1', identifiant: 'kofi', role: 'operateur', actif: true });
    const { dep, publier } = banc();
    const cycle = new CyclePartage(dep);
    await cycle.tirerEtAppliquer();
    cycle.demarrer();
    try {
      await base().comptes.update('c1', { actif: false });
      apresRevocation();
      await vi.waitFor(() => expect(publier).toHaveBeenCalledTimes(2));
      const copie = JSON.parse(publier.mock.calls[1][0]) as { comptes: { actif: boolean }[] };
      expect(copie.comptes).toEqual([expect.objectContaining({ id: 'c1', actif: false })]);
    } finally {
      cycle.arreter();
    }
  });
});

describe('two-step pull', () => {
  const kofi = (op: string, id: string, extra: Record<string, unknown> = {}) => ({
    op_uuid: op,
    type: 'upsert',
    table: T,
    record: { id, op_uuid: op, ...extra },
    utilisateur: 'kofi',
  });

  it('confirms the mark only once the changes are stored, and applies changes handed over again once', async () => {
    // Two phones changed the same record one after the other.
    const lot = { ...vide(), mutations: [kofi('o1', 'r1', { code_piece: 'A' }), kofi('o2', 'r1', { code_piece: 'B' })], lot: 7 };
    const { dep } = banc([lot, lot, { ...vide(), mutations: [kofi('o3', 'r2')], lot: 8 }]);
    const etapes: string[] = [];
    const retenir = dep.retenir;
    const appliquer = dep.appliquer;
    dep.retenir = async (m) => {
      const ok = await retenir(m);
      etapes.push(`retenir ${m.length}`);
      return ok;
    };
    dep.appliquer = async () => {
      etapes.push('appliquer');
      return appliquer();
    };
    // The owner's page dies between storing and confirming; a new page pulls the same again.
    let pannes = 1;
    dep.confirmer = vi.fn(async (n: number) => {
      etapes.push(`confirmer ${n}`);
      if (pannes-- > 0) throw new Error('page arrêtée');
      return { ok: true };
    });
    await new CyclePartage(dep).tirerEtAppliquer();
    expect(await base().tableModule(T).count()).toBe(0);
    fermerBase();
    const cycle = new CyclePartage(dep);
    await cycle.tirerEtAppliquer();
    await cycle.tirerEtAppliquer();

    expect(etapes).toEqual(['retenir 2', 'confirmer 7', 'retenir 2', 'confirmer 7', 'appliquer', 'retenir 1', 'confirmer 8', 'appliquer']);
    expect((await base().tableModule(T).toArray()).map((f) => [f.id, f.code_piece, f.version_enregistrement])).toEqual([
      ['r1', 'B', 2],
      ['r2', undefined, 1],
    ]);
    const journal = ordonnerChaine(await base().journal.orderBy('horodatage').toArray());
    expect(journal.map((e) => [e.utilisateur, e.action])).toEqual([
      ['kofi', 'CREATION'],
      ['kofi', 'MODIFICATION'],
      ['kofi', 'CREATION'],
    ]);
  });

  it.each<[string, () => Promise<unknown>, Partial<ResultatTirage>, boolean]>([
    ['changes stored', async () => undefined, { mutations: [kofi('o1', 'r1')], lot: 3 }, true],
    ['accounts stored', async () => undefined, { comptes_maj: [{ id: 'c1', pin_hash_hex: 'p9' }], lot: 3 }, true],
    ['nothing handed over', async () => undefined, { lot: 3 }, false],
    ['no mark (a host that forgets at the pull)', async () => undefined, { mutations: [kofi('o1', 'r1')] }, false],
    [
      'changes not written',
      async () => vi.spyOn(base().meta, 'put').mockRejectedValue(new Error('QuotaExceededError')),
      { mutations: [kofi('o1', 'r1')], lot: 3 },
      false,
    ],
    [
      'accounts not written',
      async () => vi.spyOn(base().comptes, 'put').mockRejectedValue(new Error('QuotaExceededError')),
      { comptes_maj: [{ id: 'c1', pin_hash_hex: 'p9' }], lot: 3 },
      false,
    ],
  ])('%s: confirmed %#', async (_cas, panne, tirage, confirme) => {
    await base().comptes.put({ id: 'c1', identifiant: 'kofi', role: 'operateur', actif: true, pin_hash_hex: 'p0' });
    await panne();
    const { dep } = banc([{ ...vide(), ...tirage }]);
    const confirmer = vi.fn(async () => ({ ok: true }));
    dep.confirmer = confirmer;
    await new CyclePartage(dep).tirerEtAppliquer();
    vi.restoreAllMocks();
    expect(confirmer.mock.calls).toEqual(confirme ? [[3]] : []);
  });
});
