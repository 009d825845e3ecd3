import { expect, it } from 'vitest';
import { finPhase, suivrePhases } from './phases';

const mesures = () =>
  performance
    .getEntriesByType('measure')
    .map((e) => e.name)
    .filter((n) => n.startsWith('essai:'));

it('marks phases only while a task follows them, and clears them when it ends', () => {
  finPhase('essai:seule', performance.now());
  expect(mesures()).toEqual([]);
  const suivi = suivrePhases('essai:');
  finPhase('essai:a', finPhase('essai:b', performance.now()));
  expect(mesures().sort()).toEqual(['essai:a', 'essai:b']);
  suivi.fin();
  suivi.fin();
  expect(mesures()).toEqual([]);
  finPhase('essai:apres', performance.now());
  expect(mesures()).toEqual([]);
});
