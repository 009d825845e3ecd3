// Randomized schedules of the whole Wi-Fi sharing protocol, each checked for lost, doubled,
// misattributed or silently overwritten changes. A failure names its seed: rerun it alone with
// SIM_SEED=<seed> SIM_SCHEDULES=1. Longer runs: bench/partage/run.sh.
import { describe, expect, it, vi } from 'vitest';
import { cheminHoteSimule, hoteSimuleDisponible } from './hoteSimule';
import { executerScenario, type BilanSimulation } from './simulation';

// The credential hash is the only slow part of a sign-in and plays no part in what is checked
// here: a plain SHA-256 of the same inputs stands in for it on every device of the run.
vi.mock('../../ui/security/identifiants', async (original) => {
  const vrai = await original<typeof import('../../ui/security/identifiants')>();
  const { createHash } = await import('node:crypto');
  return {
    ...vrai,
    hacherSecret: (secret: string, sel: string) => Promise.resolve(createHash('sha256').update(`${sel}|${secret}`).digest('hex')),
  };
});

const entier = (nom: string, defaut: number): number => {
  const v = Number(process.env[nom]);
  return Number.isSafeInteger(v) && v > 0 ? v : defaut;
};

const SCHEDULES = entier('SIM_SCHEDULES', 12);
const GRAINE = entier('SIM_SEED', 1);
const ETAPES = entier('SIM_STEPS', 150);
/** SIM_SEEDS=3,7,12 runs those seeds only (bench/partage/mutations.sh: the seeds that pass unmutated). */
const LISTE = (process.env.SIM_SEEDS ?? '')
  .split(',')
  .map(Number)
  .filter((g) => Number.isSafeInteger(g) && g > 0);
const GRAINES = LISTE.length > 0 ? LISTE : Array.from({ length: SCHEDULES }, (_, i) => GRAINE + i);

function rapport(b: BilanSimulation): string {
  const regles = [...new Set(b.violations.map((v) => v.regle))].join(', ');
  const premieres = b.violations
    .slice(0, 6)
    .map((v) => `  [${v.regle}] étape ${v.etape} : ${v.detail}`)
    .join('\n');
  return `graine ${b.graine} (${b.violations.length} violation(s) : ${regles})\n${premieres}`;
}

describe('Wi-Fi sharing simulation', () => {
  it.runIf(hoteSimuleDisponible())(`${GRAINES.length} schedule(s) from seed ${GRAINES[0]}, ${ETAPES} steps each`, async () => {
    const echecs: BilanSimulation[] = [];
    const debut = Date.now();
    for (const graine of GRAINES) {
      const bilan = await executerScenario(graine, ETAPES);
      const stats = Object.entries(bilan.stats)
        .map(([k, v]) => `${k}=${v}`)
        .join(' ');
      // The step of the first violation: how far a schedule must go to catch its fault (past the last
      // step: in the final settling).
      const premiere = Math.min(...bilan.violations.map((v) => v.etape));
      console.log(
        `graine ${bilan.graine}: ${bilan.violations.length === 0 ? 'ok' : `${bilan.violations.length} violation(s) dès l'étape ${premiere}`} · ${stats}`,
      );
      if (process.env.SIM_TRACE) console.log(bilan.trace.join('\n'));
      if (bilan.violations.length > 0) echecs.push(bilan);
      // bench/partage/mutations.sh only asks whether a seed catches the fault.
      if (echecs.length > 0 && process.env.SIM_STOP_AT_FIRST) break;
    }
    console.log(`${GRAINES.length} schedule(s) in ${((Date.now() - debut) / 1000).toFixed(1)} s, ${echecs.length} failing`);
    if (echecs.length > 0) {
      const parRegle = new Map<string, number[]>();
      for (const b of echecs)
        for (const regle of new Set(b.violations.map((v) => v.regle))) parRegle.set(regle, [...(parRegle.get(regle) ?? []), b.graine]);
      console.log([...parRegle].map(([regle, graines]) => `${regle}: seeds ${graines.join(', ')}`).join('\n'));
      console.log(`trace of seed ${echecs[0].graine}:\n${echecs[0].trace.join('\n')}`);
    }
    expect(echecs.map(rapport), `failing seeds: ${echecs.map((b) => b.graine).join(', ')}`).toEqual([]);
  });

  it.skipIf(hoteSimuleDisponible())('needs the host harness', () => {
    console.log(`missing ${cheminHoteSimule()}: build it with scripts/build.sh`);
  });
});
