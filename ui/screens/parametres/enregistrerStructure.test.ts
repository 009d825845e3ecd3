import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { base, lireStructure } from '../../core/base';
import { baseNeuve } from '../../core/baseNeuve';
import { ordonnerChaine } from '../../core/journal';
import { structureParDefaut } from '../../core/structure';
import { structureCourante } from '../../core/structureCourante';
import { brancherRelaisPartage } from '../../team/relaisPartage';
import { enregistrerStructure } from './enregistrerStructure';

beforeEach(async () => {
  await baseNeuve();
});
afterEach(() => brancherRelaisPartage(null));

describe('saving the identity', () => {
  it('makes it current at once, keeps the last of two quick saves, journals each and runs the sharing exchange', async () => {
    let cycles = 0;
    brancherRelaisPartage({ pousserSnapshot: async () => undefined, lancerCycle: async () => void cycles++ });
    const a = { ...structureParDefaut(), nomOrganisme: 'Comité A' };
    const b = { ...structureParDefaut(), nomOrganisme: 'Comité B', afficherLogo: true };
    const premiere = enregistrerStructure(a, 'awa');
    const seconde = enregistrerStructure(b, undefined, 'Visuel importé et activé pour vos documents A4.');
    expect(structureCourante()).toBe(b);
    expect(await premiere).toEqual({ ok: true, message: 'Identité et préférences documentaires enregistrées.' });
    expect(await seconde).toEqual({ ok: true, message: 'Visuel importé et activé pour vos documents A4.' });
    expect(await lireStructure()).toMatchObject({ nomOrganisme: 'Comité B', afficherLogo: true });
    const journal = ordonnerChaine(await base().journal.orderBy('horodatage').toArray());
    expect(journal.map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
      ['awa', 'MAJ_PARAMETRES', 'structure', 'Comité A'],
      ['proprietaire', 'MAJ_PARAMETRES', 'structure', 'Comité B'],
    ]);
    expect(cycles).toBe(2);
  });
});
