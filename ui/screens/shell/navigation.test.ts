import { describe, expect, it, vi } from 'vitest';
import { depiler, ecranAutorise, empiler, resoudreRetour, type EntreeNavigation, type EtatRetour } from './navigation';
import { permissionsRole } from '../../core/droits';

const m = (id: string): EntreeNavigation => ({ ecran: 'module', moduleId: id });

describe('history', () => {
  it('does not grow when the same place is pushed towards itself', () => {
    expect(empiler([], m('module1'), m('module1'))).toEqual([]);
    expect(empiler([], { ecran: 'aide' }, { ecran: 'aide', moduleId: '' })).toEqual([]);
    expect(empiler([], m('module1'), m('module2'))).toEqual([m('module1')]);
  });

  it('keeps the 40 most recent entries', () => {
    let h: EntreeNavigation[] = [];
    for (let i = 1; i <= 41; i += 1) h = empiler(h, m(`m${i}`), m(`m${i + 1}`));
    expect(h).toHaveLength(40);
    expect(h[0]).toEqual(m('m2'));
    expect(h[39]).toEqual(m('m41'));
  });

  it('pops the last entry, then the dashboard, then nothing', () => {
    expect(depiler([m('module1'), { ecran: 'aide' }], 'module')).toEqual({
      historique: [m('module1')],
      destination: { ecran: 'aide' },
    });
    expect(depiler([], 'aide')).toEqual({ historique: [], destination: { ecran: 'accueil' } });
    expect(depiler([], 'accueil')).toEqual({ historique: [], destination: null });
  });
});

describe('screens an account may reach', () => {
  it.each([
    ['proprietaire', false, ['equipe', 'journal', 'parametres', 'mises_a_jour']],
    ['gestionnaire', false, ['journal', 'mises_a_jour']],
    ['operateur', false, ['mises_a_jour']],
    ['lecteur', false, ['mises_a_jour']],
    ['proprietaire', true, []],
  ] as const)('%s (collaborator %s)', (role, collaborateur, permis) => {
    const p = permissionsRole(role);
    for (const ecran of ['equipe', 'journal', 'parametres', 'mises_a_jour'] as const) {
      expect(ecranAutorise(ecran, collaborateur, p)).toBe((permis as readonly string[]).includes(ecran));
    }
    expect(ecranAutorise('aide', collaborateur, p)).toBe(true);
  });
});

describe('back resolution', () => {
  const rien: EtatRetour = {
    visionneuseShell: false,
    visionneuseAutre: false,
    calendrierOuvert: false,
    gardeOuverte: false,
    dialogueSauvegarde: false,
    conflitsEnAttente: false,
    tiroirOuvert: false,
  };
  function actions(annule: Record<string, boolean> = {}) {
    return {
      fermerVisionneuseShell: vi.fn(),
      fermerGarde: vi.fn(),
      fermerSauvegarde: vi.fn(),
      abandonnerConflits: vi.fn(),
      fermerTiroirs: vi.fn(),
      depiler: vi.fn(),
      lever: vi.fn((nom: string) => annule[nom] ?? false),
    };
  }

  it.each<[Partial<EtatRetour>, Record<string, boolean>, string]>([
    [{ visionneuseShell: true, tiroirOuvert: true }, {}, 'visionneuse-shell'],
    [{ visionneuseAutre: true, tiroirOuvert: true }, { 'mavelo-back-viewer': true }, 'visionneuse'],
    [{ visionneuseAutre: true, tiroirOuvert: true }, {}, 'tiroirs'],
    [{ calendrierOuvert: true, gardeOuverte: true }, {}, 'calendrier'],
    [{ gardeOuverte: true, conflitsEnAttente: true }, {}, 'garde'],
    [{ dialogueSauvegarde: true, tiroirOuvert: true }, {}, 'sauvegarde'],
    [{ conflitsEnAttente: true, tiroirOuvert: true }, {}, 'conflits'],
    [{}, { 'mavelo-back-module': true }, 'module'],
    [{}, {}, 'historique'],
  ])('%o with cancelled %o → %s', (etat, annule, attendu) => {
    const a = actions(annule);
    expect(resoudreRetour({ ...rien, ...etat }, a)).toBe(attendu);
    if (attendu === 'historique') expect(a.depiler).toHaveBeenCalledOnce();
    else expect(a.depiler).not.toHaveBeenCalled();
  });
});
