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

const SCHEDULES = entier('SIM_SCHEDULES', 8);
const GRAINE = entier('SIM_SEED', 1);
const ETAPES = entier('SIM_STEPS', 150);

function rapport(b: BilanSimulation): string {
  const regles = [...new Set(b.violations.map((v) => v.regle))].join(', ');
  const premieres = b.violations
    .slice(0, 6)
    .map((v) => `  [${v.regle}] étape ${v.etape} : ${v.detail}`)
    .join('\n');
  return `graine ${b.graine} (${b.violations.length} violation(s) : ${regles})\n${premieres}`;
}

describe('Wi-Fi sharing simulation', () => {
  it.runIf(hoteSimuleDisponible())(`${SCHEDULES} schedule(s) from seed ${GRAINE}, ${ETAPES} steps each`, async () => {
    const echecs: BilanSimulation[] = [];
    const debut = Date.now();
    for (let i = 0; i < SCHEDULES; i++) {
      const bilan = await executerScenario(GRAINE + i, ETAPES);
      const stats = Object.entries(bilan.stats)
        .map(([k, v]) => `${k}=${v}`)
        .join(' ');
      console.log(`graine ${bilan.graine}: ${bilan.violations.length === 0 ? 'ok' : `${bilan.violations.length} violation(s)`} · ${stats}`);
      if (process.env.SIM_TRACE) console.log(bilan.trace.join('\n'));
      if (bilan.violations.length > 0) echecs.push(bilan);
      // bench/partage/mutations.sh only asks whether a seed catches the fault.
      if (echecs.length > 0 && process.env.SIM_STOP_AT_FIRST) break;
    }
    console.log(`${SCHEDULES} schedule(s) in ${((Date.now() - debut) / 1000).toFixed(1)} s, ${echecs.length} failing`);
    if (echecs.length > 0) {
      const parRegle = new Map<string, number[]>();
      for (const b of echecs) for (const regle of new Set(b.violations.map((v) => v.regle))) parRegle.set(regle, [...(parRegle.get(regle) ?? []), b.graine]);
      console.log([...parRegle].map(([regle, graines]) => `${regle}: seeds ${graines.join(', ')}`).join('\n'));
      console.log(`trace of seed ${echecs[0].graine}:\n${echecs[0].trace.join('\n')}`);
    }
    expect(echecs.map(rapport), `failing seeds: ${echecs.map((b) => b.graine).join(', ')}`).toEqual([]);
  });

  it.skipIf(hoteSimuleDisponible())('needs the host harness', () => {
    console.log(`missing ${cheminHoteSimule()}: build it with scripts/build.sh`);
  });
});
