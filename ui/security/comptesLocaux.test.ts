import { beforeEach, describe, expect, it } from 'vitest';
import { base } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { AppareilDejaInitialise, creerCompteProprietaire, lireComptes } from './comptesLocaux';
import type { SaisieInitialisation } from './compte';

const saisie = (identifiant: string): SaisieInitialisation => ({
  identifiant,
  pin: '123456',
  paysCode: 'CG',
  nomOrganisme: 'Comité',
  villeSignature: '',
  signataireNom: '',
  signataireFonction: '',
});

beforeEach(async () => {
  await baseNeuve();
});

describe('owner account on this device', () => {
  it('creates one owner when two set-up screens submit at once', async () => {
    const resultats = await Promise.allSettled([creerCompteProprietaire(saisie('awa')), creerCompteProprietaire(saisie('ben'))]);
    expect(resultats.filter((r) => r.status === 'fulfilled')).toHaveLength(1);
    const refus = resultats.find((r) => r.status === 'rejected') as PromiseRejectedResult;
    expect(refus.reason).toBeInstanceOf(AppareilDejaInitialise);
    expect(await lireComptes()).toHaveLength(1);
    expect(await base().journal.where('action').equals('INITIALISATION').count()).toBe(1);
  });

  it('skips stored entries that are not accounts', async () => {
    await base().comptes.bulkPut([{ id: 'a', identifiant: 'awa', actif: true }, { id: 7 as unknown as string }]);
    expect((await lireComptes()).map((c) => c.identifiant)).toEqual(['awa']);
  });
});
