import { describe, expect, it } from 'vitest';
import { libelleRole, permissionsRole, REFUS, refus } from './droits';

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

describe('role refusals', () => {
  it('answers each forbidden action with its message', () => {
    const lecteur = permissionsRole('lecteur');
    const operateur = permissionsRole('operateur');
    expect(['creer', 'modifier', 'enregistrer', 'supprimer', 'importer'].map((a) => refus(a as never, lecteur))).toEqual([
      REFUS.creer,
      REFUS.modifier,
      REFUS.enregistrer,
      REFUS.supprimer,
      REFUS.importer,
    ]);
    expect(refus('creer', operateur)).toBeNull();
    expect(refus('supprimer', operateur)).toBe("Votre rôle ne permet pas la suppression d'enregistrements.");
    expect(refus('supprimer', permissionsRole('gestionnaire'))).toBeNull();
  });
});
