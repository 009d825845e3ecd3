import { beforeEach, describe, expect, it } from 'vitest';
import { base, ecrireMeta, ecrireParametre, fusionnerTombstones, lireInvitations, lireStructure, lireTombstones } from './base';
import { baseNeuve } from './baseNeuve';
import { structureAvecDefauts, structurePourPays } from './structure';

describe('keyed entries', () => {
  beforeEach(async () => {
    await baseNeuve();
  });

  it('reads missing or malformed entries as their defaults', async () => {
    expect(await lireTombstones()).toEqual([]);
    expect(await lireInvitations()).toEqual([]);
    expect((await lireStructure()).mentionsDroite).toBe('République du Congo\nDevise : FCFA (XAF)');
    await ecrireMeta('tombstones_sync', { pas: 'une liste' });
    await ecrireMeta('invitations_equipe', 'texte');
    await ecrireParametre('structure', 'cassé');
    expect(await lireTombstones()).toEqual([]);
    expect(await lireInvitations()).toEqual([]);
    expect((await lireStructure()).nomOrganisme).toBe('Mon Entreprise');
  });

  it('lays the stored structure over the defaults field by field', async () => {
    await ecrireParametre('structure', { nomOrganisme: 'Comité Zone 2', afficherLogo: 'oui', niveaux: ['Mairie'], extra: 1 });
    const s = await lireStructure();
    expect(s).toMatchObject({
      nomOrganisme: 'Comité Zone 2',
      afficherLogo: false,
      niveaux: ['Mairie'],
      extra: 1,
      devise: 'FCFA',
      signataireFonction: 'Le Responsable',
    });
    expect(structurePourPays(structureAvecDefauts({}), 'CD')).toMatchObject({
      paysCode: 'CD',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
    });
  });

  it('merges incoming tombstones into the stored list', async () => {
    await ecrireMeta('tombstones_sync', [{ table: 'x', id: 'a', deleted_at: '1', deleted_by: 'u' }, 'déchet']);
    const liste = await fusionnerTombstones([{ table: 'x', id: 'b', deleted_at: '2', deleted_by: 'v' }]);
    expect(liste.map((e) => e.id)).toEqual(['a', 'b']);
    expect(await lireTombstones()).toEqual(liste);
    expect(base().verno).toBe(1);
  });
});
