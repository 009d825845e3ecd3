import { beforeEach, describe, expect, it } from 'vitest';
import { ordonnerChaine, verifierChaineJournal } from './journal';
import { base, lireTombstones } from './base';
import { baseNeuve } from './baseNeuve';
import { RefusDroit } from './droits';
import { enregistrerFiche, supprimerFiches } from './enregistrements';
import { chargerExemples, effacerExemples } from './exemples';
import type { Acteur } from './fiche';

const T = 'budget_participatif_civora';
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };
const lecteur: Acteur = { identifiant: 'lea', role: 'lecteur' };
const operateur: Acteur = { identifiant: 'oto', role: 'operateur' };

const journal = async () => ordonnerChaine(await base().journal.orderBy('horodatage').toArray());

beforeEach(async () => {
  await baseNeuve();
});

describe('save', () => {
  it('creates, merges and versions a record, keeping unknown properties', async () => {
    const v1 = await enregistrerFiche(T, { code_piece: 'CAI-1', montant_verse: 10, perso: { a: 1 } }, awa);
    expect(v1).toMatchObject({ version_enregistrement: 1, est_formation: false, est_exemple: false, perso: { a: 1 } });
    expect(v1.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(v1.cree_le).toBe(v1.modifie_le);
    const v2 = await enregistrerFiche(T, { id: v1.id, montant_verse: 20, version_enregistrement: 99, cree_le: 'x' }, awa);
    expect(v2).toMatchObject({ code_piece: 'CAI-1', montant_verse: 20, version_enregistrement: 2, cree_le: v1.cree_le, perso: { a: 1 } });
    expect(v2.op_uuid).not.toBe(v1.op_uuid);
    expect((await journal()).map((e) => [e.action, e.cible, e.details, e.utilisateur])).toEqual([
      ['CREATION', `${T}:${v1.id}`, 'version=1', 'awa'],
      ['MODIFICATION', `${T}:${v1.id}`, 'version=2', 'awa'],
    ]);
  });

  it('treats a repeated op_uuid as a replay that changes nothing', async () => {
    const a = await enregistrerFiche(T, { id: 'r1', op_uuid: 'op-1', code_piece: 'A' }, awa);
    const b = await enregistrerFiche(T, { id: 'r1', op_uuid: 'op-1', code_piece: 'B' }, awa);
    expect(b).toEqual(a);
    expect(await base().tableModule(T).count()).toBe(1);
    expect(await journal()).toHaveLength(1);
  });

  it('turns an edited sample into a real record at version 2 with its creation time', async () => {
    await chargerExemples(awa);
    const avant = await base().tableModule(T).get('ex-module5-1');
    const apres = await enregistrerFiche(T, { id: 'ex-module5-1', est_exemple: false, montant_verse: 1 }, awa);
    expect(apres).toMatchObject({ est_exemple: false, version_enregistrement: 2, cree_le: avant?.cree_le });
  });

  it('writes neither tombstone change nor audit entry in training mode', async () => {
    await supprimerFiches(T, ['d1'], awa);
    await enregistrerFiche(T, { id: 'd1' }, awa, true);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['d1']);
    expect((await journal()).map((e) => e.action)).toEqual(['SUPPRESSION_GROUPEE']);
    const re = await enregistrerFiche(T, { id: 'd1' }, awa);
    expect(re.version_enregistrement).toBe(2);
    expect(await lireTombstones()).toEqual([]);
  });

  it('re-creating a deleted record gives version 1 and drops only its tombstone', async () => {
    await enregistrerFiche(T, { id: 'a' }, awa);
    await enregistrerFiche(T, { id: 'a' }, awa);
    await supprimerFiches(T, ['a', 'b'], awa);
    const re = await enregistrerFiche(T, { id: 'a' }, awa);
    expect(re.version_enregistrement).toBe(1);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['b']);
  });

  it('leaves record and tombstones untouched when the audit append fails', async () => {
    await enregistrerFiche(T, { id: 'a', code_piece: 'avant' }, awa);
    await supprimerFiches(T, ['a'], awa);
    await enregistrerFiche(T, { id: 'a', code_piece: 'avant' }, awa, true);
    const tombstonesAvant = await lireTombstones();
    const journalAvant = await journal();
    const refus = () => {
      throw new Error('journal indisponible');
    };
    base().journal.hook('creating', refus);
    try {
      await expect(enregistrerFiche(T, { id: 'a', code_piece: 'après' }, awa)).rejects.toThrow('journal indisponible');
      await expect(supprimerFiches(T, ['a'], awa)).rejects.toThrow('journal indisponible');
    } finally {
      base().journal.hook('creating').unsubscribe(refus);
    }
    expect(await base().tableModule(T).get('a')).toMatchObject({ code_piece: 'avant', est_formation: true });
    expect(await lireTombstones()).toEqual(tombstonesAvant);
    expect(await journal()).toEqual(journalAvant);
  });

  it('returns the store error when it refuses a write and appends nothing', async () => {
    const refus = () => {
      throw new Error('quota dépassé');
    };
    base().tableModule(T).hook('creating', refus);
    try {
      await expect(enregistrerFiche(T, { id: 'q' }, awa)).rejects.toThrow('quota dépassé');
    } finally {
      base().tableModule(T).hook('creating').unsubscribe(refus);
    }
    expect(await journal()).toEqual([]);
  });

  it('keeps the chain intact across concurrent saves of the same record', async () => {
    await Promise.all(Array.from({ length: 10 }, (_, i) => enregistrerFiche(T, { id: 'c', n: i }, awa)));
    expect((await base().tableModule(T).get('c'))?.version_enregistrement).toBe(10);
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 10 });
  });

  it('refuses writes and deletions the role does not allow, and unknown stores', async () => {
    await expect(enregistrerFiche(T, {}, lecteur)).rejects.toBeInstanceOf(RefusDroit);
    await expect(supprimerFiches(T, ['x'], operateur)).rejects.toThrow("Votre rôle ne permet pas la suppression d'enregistrements.");
    await expect(enregistrerFiche('comptes', { id: 'x' }, awa)).rejects.toThrow('Table inconnue');
    expect(await journal()).toEqual([]);
  });
});

describe('delete', () => {
  it('deletes, leaves one tombstone per id and one audit entry', async () => {
    expect(await supprimerFiches(T, [], awa)).toBe(0);
    await enregistrerFiche(T, { id: 'a' }, awa);
    expect(await supprimerFiches(T, ['a', 'inconnu'], awa)).toBe(2);
    expect(await base().tableModule(T).count()).toBe(0);
    const tombstones = await lireTombstones();
    expect(tombstones.map((t) => [t.table, t.id, t.deleted_by])).toEqual([
      [T, 'a', 'awa'],
      [T, 'inconnu', 'awa'],
    ]);
    const derniere = (await journal()).at(-1);
    expect([derniere?.action, derniere?.cible, derniere?.details]).toEqual(['SUPPRESSION_GROUPEE', T, 'nb=2']);
  });

  it('deleting twice keeps one tombstone in place with the later time', async () => {
    await supprimerFiches(T, ['a'], awa);
    await supprimerFiches(T, ['b'], awa);
    const premier = (await lireTombstones())[0].deleted_at;
    await new Promise((r) => setTimeout(r, 3));
    await supprimerFiches(T, ['a'], { identifiant: 'gil', role: 'gestionnaire' });
    const liste = await lireTombstones();
    expect(liste.map((t) => t.id)).toEqual(['a', 'b']);
    expect(liste[0].deleted_by).toBe('gil');
    expect(liste[0].deleted_at > premier).toBe(true);
  });
});

describe('samples', () => {
  it('loads the 15 samples once, recreates only missing ones and clears only unedited ones', async () => {
    expect(await chargerExemples(awa)).toBe(15);
    expect(await chargerExemples(awa)).toBe(0);
    const m5 = await base().tableModule(T).toArray();
    expect(m5.map((f) => [f.id, f.op_uuid, f.reste_a_payer, f.est_exemple])).toEqual([
      ['ex-module5-1', 'op-ex-module5-1', 0, true],
      ['ex-module5-2', 'op-ex-module5-2', 60000, true],
      ['ex-module5-3', 'op-ex-module5-3', 0, true],
    ]);
    await enregistrerFiche('gouvernance_actes_quartier', { id: 'ex-module1-1', est_exemple: false }, awa);
    await supprimerFiches(T, ['ex-module5-2'], awa);
    expect(await lireTombstones()).toHaveLength(1);
    expect(await chargerExemples(awa)).toBe(1);
    expect(await effacerExemples(awa)).toBe(14);
    expect(await lireTombstones()).toHaveLength(1);
    expect((await base().tableModule('gouvernance_actes_quartier').toArray()).map((f) => f.id)).toEqual(['ex-module1-1']);
    await effacerExemples(awa);
    expect(await chargerExemples(awa)).toBe(14);
    const actions = (await journal()).filter((e) => e.cible === 'tous_modules').map((e) => `${e.action} ${e.details}`);
    expect(actions).toEqual([
      'GENERATION_EXEMPLES nb=15',
      'GENERATION_EXEMPLES nb=0',
      'GENERATION_EXEMPLES nb=1',
      'EFFACEMENT_EXEMPLES nb=14',
      'EFFACEMENT_EXEMPLES nb=0',
      'GENERATION_EXEMPLES nb=14',
    ]);
  });
});
