import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../../core/baseNeuve';
import { moduleParId } from '../../core/catalogue';
import { chargerListe } from '../../core/liste';
import type { Mutation } from '../../core/mutations';
import { operationsLocales } from './operationsLocales';

const m5 = moduleParId('module5')!;
const awa = { identifiant: 'awa', role: 'operateur' };
// A CSV row: required fields left out, which the form would refuse.
const ligne = { est_exemple: false, montant_attendu: 25000 };

beforeEach(async () => {
  await baseNeuve();
});

describe('saving a CSV row from the module screen', () => {
  it("on a collaborator's browser, sends it to the owner's device as a new record; a queued change counts as saved", async () => {
    const envoyees: Mutation[] = [];
    const operations = operationsLocales({
      acteur: awa,
      formation: false,
      envoyerMutation: async (m) => (envoyees.push(m), { ok: false, horsLigne: true }),
    });
    expect((await operations.enregistrer(m5, ligne)).ok).toBe(true);
    expect(envoyees).toHaveLength(1);
    expect(envoyees[0]).toMatchObject({
      type: 'upsert',
      table: m5.table,
      base_version: 0,
      record: { ...ligne, version_enregistrement: 1 },
    });
    expect(await chargerListe(m5, false)).toEqual([]);
  });

  it('in training mode, saves it locally as a training record without the form checks', async () => {
    const operations = operationsLocales({ acteur: awa, formation: true, envoyerMutation: () => Promise.reject(new Error('not used')) });
    expect((await operations.enregistrer(m5, ligne)).ok).toBe(true);
    expect(await chargerListe(m5, true)).toEqual([expect.objectContaining({ ...ligne, est_formation: true, version_enregistrement: 1 })]);
  });
});
