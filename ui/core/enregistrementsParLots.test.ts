import { beforeEach, describe, expect, it } from 'vitest';
import { base, lireTombstones } from './base';
import { baseNeuve } from './baseNeuve';
import { enregistrerNouvellesFiches } from './enregistrementNouvellesFiches';
import { enregistrerFiche, supprimerFiches } from './enregistrements';
import { enregistrerFichesParLot } from './enregistrementsParLots';
import type { Acteur } from './fiche';
import { ajouterEntreeJournal, ordonnerChaine, verifierChaineJournal } from './journal';
import type { Mutation, OptionsEnvoi } from './mutations';

const T = 'budget_participatif_civora';
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };
const lecteur: Acteur = { identifiant: 'lea', role: 'lecteur' };

/** The journal in chain order (entries of one batch often share a millisecond). */
const journal = async () => ordonnerChaine(await base().journal.orderBy('horodatage').toArray());

beforeEach(async () => {
  await baseNeuve();
});

describe('batch save', () => {
  it('writes each record as a single save would, one entry each, chained in order after the existing journal', async () => {
    await ajouterEntreeJournal('awa', 'INITIALISATION', 'appareil_maitre', 'Mairie');
    const existante = await enregistrerFiche(T, { id: 'r1', code_piece: 'A', montant_verse: 1 }, awa);
    await supprimerFiches(T, ['mort'], awa);
    const fiches = await enregistrerFichesParLot(
      T,
      [
        { id: 'r1', op_uuid: existante.op_uuid, code_piece: 'rejoue' },
        { code_piece: 'B' },
        { id: 'r1', montant_verse: 2 },
        { id: 'mort', code_piece: 'C' },
      ],
      awa,
    );
    expect(fiches[0]).toEqual(existante);
    fiches.shift();
    expect(fiches[1]).toMatchObject({ id: 'r1', code_piece: 'A', montant_verse: 2, version_enregistrement: 2, cree_le: existante.cree_le });
    expect(fiches[2]).toMatchObject({ id: 'mort', version_enregistrement: 1, est_exemple: false, est_formation: false });
    expect(await base().tableModule(T).count()).toBe(3);
    expect(await lireTombstones()).toEqual([]);
    const entrees = await journal();
    expect(entrees.slice(3).map((e) => [e.action, e.cible, e.details])).toEqual([
      ['CREATION', `${T}:${fiches[0].id}`, 'version=1'],
      ['MODIFICATION', `${T}:r1`, 'version=2'],
      ['CREATION', `${T}:mort`, 'version=1'],
    ]);
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 6 });
    await enregistrerFiche(T, { code_piece: 'D' }, awa);
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 7 });
  });

  it('writes nothing of a batch that fails, refuses a role without writing, and the screen entry then saves what it can', async () => {
    await expect(enregistrerFichesParLot(T, [{ code_piece: 'A' }], lecteur)).rejects.toThrow();
    const avecErreur = [{ code_piece: 'A' }, { code_piece: 'B', impossible: () => 1 }, { code_piece: 'C' }];
    await expect(enregistrerFichesParLot(T, avecErreur, awa)).rejects.toThrow();
    // A failure in a later packet of a long batch undoes the packets written before it.
    const long = Array.from({ length: 350 }, (_, i) => (i === 260 ? { code_piece: 'Z', impossible: () => 1 } : { code_piece: `L${i}` }));
    await expect(enregistrerFichesParLot(T, long, awa)).rejects.toThrow();
    expect(await base().tableModule(T).count()).toBe(0);
    expect(await journal()).toEqual([]);
    expect(await enregistrerNouvellesFiches({ table: T, fiches: avecErreur, acteur: awa })).toMatchObject({ enregistrees: 2 });
    expect(await enregistrerNouvellesFiches({ table: T, fiches: [{ code_piece: 'X' }], acteur: lecteur })).toEqual({ enregistrees: 0 });
    expect((await base().tableModule(T).toArray()).map((f) => f.code_piece).sort()).toEqual(['A', 'C']);
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 2 });
  });

  it('in training mode writes the records and no entry', async () => {
    expect(await enregistrerNouvellesFiches({ table: T, fiches: [{ code_piece: 'A' }], acteur: awa, formation: true })).toEqual({
      enregistrees: 1,
    });
    expect((await base().tableModule(T).toArray())[0].est_formation).toBe(true);
    expect(await journal()).toEqual([]);
  });

  it("on a collaborator's browser sends one change per record in order, fetching the owner's data after the last only", async () => {
    const envois: [string, boolean][] = [];
    const envoyerMutation = async (m: Mutation, o?: OptionsEnvoi) => {
      if (m.type === 'upsert') envois.push([String(m.record.code_piece), o?.differerRafraichissement === true]);
      return m.type === 'upsert' && m.record.code_piece === 'B' ? { ok: false, message: 'refus' } : { ok: true };
    };
    const resultat = await enregistrerNouvellesFiches({
      table: T,
      fiches: ['A', 'B', 'C'].map((c) => ({ code_piece: c })),
      acteur: awa,
      envoyerMutation,
    });
    // The owner's own words for the refused record.
    expect(resultat).toEqual({ enregistrees: 2, raison: 'refus' });
    expect(envois).toEqual([
      ['A', true],
      ['B', true],
      ['C', false],
    ]);
    expect(await base().tableModule(T).count()).toBe(0);
  });
});
