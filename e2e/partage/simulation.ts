// A randomized run of the whole Wi-Fi sharing protocol: the real host process (LAN server and
// sharing commands), the owner's page, several phones and a second installation, driven by a
// seeded schedule of edits, sign-ins, revocations, restarts, packets and crashes. Every record
// carries a mark (`sim_jeton`) naming the edit that wrote it and the edit it was based on, so
// that what the owner's database holds can be traced back to who changed what.
//   planning.ts       the schedule: what happens at each step
//   proprietaire.ts   the owner's page          telephones.ts   the phones
//   installationB.ts  the second installation   hoteSimule.ts   the host process
//   invariants.ts     every rule a run must keep, by the name a failure gives
import { rmSync } from 'node:fs';
import { EcrituresProprietaire } from './ecrituresProprietaire';
import { Filiation } from './filiation';
import { InstallationB } from './installationB';
import { Invariants } from './invariants';
import { Monde, type BilanSimulation } from './monde';
import { Planning } from './planning';
import { PageDuProprietaire } from './proprietaire';
import { Telephones } from './telephones';

export type { BilanSimulation } from './monde';

export async function executerScenario(graine: number, etapes: number): Promise<BilanSimulation> {
  const w = new Monde(graine);
  w.filiation = new Filiation(w);
  w.ecritures = new EcrituresProprietaire();
  w.invariants = new Invariants(w);
  w.proprietaire = new PageDuProprietaire(w);
  w.telephones = new Telephones(w);
  w.installationB = new InstallationB(w);
  const planning = new Planning(w);
  try {
    await planning.preparer();
    for (w.etape = 1; w.etape <= etapes; w.etape++) {
      const debut = Date.now();
      await planning.pas();
      if (process.env.SIM_TRACE && Date.now() - debut > 150) w.noter(`(étape lente : ${Date.now() - debut} ms)`);
    }
    await planning.apaiser();
    await w.invariants.verifierFin();
  } catch (e) {
    w.violation('exception', e instanceof Error ? `${e.message}\n${e.stack ?? ''}` : String(e));
  } finally {
    // Absent when the run failed before the host started.
    await w.hote?.fermer().catch(() => undefined);
    rmSync(w.dossier, { recursive: true, force: true });
  }
  return { graine, etapes, violations: w.violations, trace: w.trace, stats: w.stats };
}
