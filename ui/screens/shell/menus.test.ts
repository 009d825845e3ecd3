import { describe, expect, it } from 'vitest';
import { entreesOutils } from './menus';
import { ecranAutorise, type CleEcran } from './navigation';
import { permissionsRole } from '../../core/droits';

const tousPresents = (role: string, collaborateur: boolean) => (e: CleEcran) => ecranAutorise(e, collaborateur, permissionsRole(role));

describe('drawer entries', () => {
  it.each([
    ['proprietaire', false, [' Paramètres', ' Mises à jour & Nouveautés ', ' Équipe & Wi-Fi', ' Journal SHA-256']],
    ['gestionnaire', false, [' Mises à jour & Nouveautés ', ' Journal SHA-256']],
    ['operateur', false, [' Mises à jour & Nouveautés ']],
    ['lecteur', false, [' Mises à jour & Nouveautés ']],
    ['proprietaire', true, []],
  ])('%s (collaborator %s) sees its administration entries only', (role, collab, attendus) => {
    const libelles = entreesOutils('modules', tousPresents(role, collab), false).map((e) => e.libelle);
    const admin = libelles.filter((l) => [' Paramètres', ' Mises à jour & Nouveautés ', ' Équipe & Wi-Fi', ' Journal SHA-256'].includes(l));
    expect(admin).toEqual(attendus);
    expect(libelles).toContain(' Formation');
  });

  it('lists only screens present in the build', () => {
    const presents = new Set<CleEcran>(['accueil', 'aide']);
    expect(entreesOutils('plus', (e) => presents.has(e), true).map((e) => e.libelle)).toEqual([' Tableau de bord', ' Aide']);
    expect(entreesOutils('modules', (e) => presents.has(e), true).map((e) => e.ecran)).toEqual(['aide']);
  });
});
