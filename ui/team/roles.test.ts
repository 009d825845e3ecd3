import { describe, expect, it } from 'vitest';
import { libelleRole, permissionsRole } from './roles';

describe('permissionsRole', () => {
  it.each([
    ['proprietaire', [true, true, true, true, true]],
    ['gestionnaire', [true, true, false, false, true]],
    ['operateur', [true, false, false, false, false]],
    ['lecteur', [false, false, false, false, false]],
    ['inconnu', [false, false, false, false, false]],
    [undefined, [false, false, false, false, false]],
  ])('%s', (role, attendu) => {
    const p = permissionsRole(role);
    expect([p.peutEcrire, p.peutSupprimer, p.peutGererEquipe, p.peutGererParametres, p.peutVoirAudit]).toEqual(attendu);
  });

  it('labels roles, unknown codes as readers', () => {
    expect(libelleRole('operateur')).toBe('Opérateur');
    expect(libelleRole('toString')).toBe('Lecteur');
  });
});
