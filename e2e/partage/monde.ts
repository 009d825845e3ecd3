// What every part of a simulated run shares: the seeded draw, the step counter, the trace, the
// rules broken so far, the host process, each installation's browser, the team's accounts and
// every change the phones sent. The actors act on it, the invariants read it.
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Fiche } from '../../ui/core/fiche';
import { activer, Contexte, nouvelleBaseMemoire } from './contexte';
import type { EcrituresProprietaire } from './ecrituresProprietaire';
import type { Filiation } from './filiation';
import type { HoteSimule } from './hoteSimule';
import type { InstallationB } from './installationB';
import type { Invariants } from './invariants';
import type { Modules } from './modules';
import type { PageDuProprietaire } from './proprietaire';
import type { Telephones } from './telephones';

export const TABLES = ['budget_participatif_civora', 'doleances_liaison_mairie'] as const;
export const PROPRIETAIRE = { identifiant: 'proprietaire', role: 'proprietaire' };
export const INSTALLATION_B = { identifiant: 'bureau_annexe', role: 'proprietaire' };

export interface Violation {
  regle: string;
  etape: number;
  detail: string;
}

export interface BilanSimulation {
  graine: number;
  etapes: number;
  violations: Violation[];
  /** The last steps, for the failure report. */
  trace: string[];
  stats: Record<string, number>;
}

export interface CompteSim {
  id: string;
  identifiant: string;
  role: 'gestionnaire' | 'operateur' | 'lecteur';
  pin: string;
  motDePasse: string;
  pinPerso: string;
  mdpPerso: string;
  premierAccesFait: boolean;
  code: string;
  actif: boolean;
}

export interface ReponseOp {
  statut: number;
  compte: string;
  idempotent: boolean;
  etape: number;
  /** The answers' order over the whole run: several may share a step. */
  rang: number;
  /** The server answered, but the answer never reached the phone. */
  perdue: boolean;
}

/** One change as the phones sent it, with every answer it got. */
export interface OpSim {
  op: string;
  type: string;
  cle: string;
  jeton: string;
  premierCompte: string;
  premiereEtape: number;
  horsLigneAuDepart: boolean;
  /** It waited in the phone's queue: sent offline, answered "busy", or its answer was lost. */
  enFile: boolean;
  /** The mark of the record as its author saw it ('' : none, or an unmarked sample). */
  base: string;
  telephone: string;
  reponses: ReponseOp[];
}

/** A save from the owner's form, as the form was told it ended. */
export interface EnregistrementProprietaire {
  cle: string;
  jeton: string;
  op: string;
  issue: 'ok' | 'conflit' | 'refus';
  etape: number;
}

/**
 * What stands for a record's unmarked sample version when a person chose it in a conflict:
 * one name per record, so that the choice covers that record only.
 */
export const exempleDe = (cle: string): string => `exemple ${cle}`;

export const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);
export const jetonDe = (f: unknown): string => (estObjet(f) && typeof f.sim_jeton === 'string' ? f.sim_jeton : '');

/** Records in an order that does not depend on their random ids: by mark (the schedule's own numbering). */
export const ordonnees = (fiches: readonly Fiche[]): Fiche[] =>
  [...fiches].sort((a, b) => Number(jetonDe(a).slice(1)) - Number(jetonDe(b).slice(1)) || String(a.id).localeCompare(String(b.id)));

type OptionsSuppression = Parameters<Modules['mutations']['supprimerAvecConflit']>[0];

/** A deletion of one record as the list showed it (the record's id, and the version it was seen at). */
export function suppression(
  table: string,
  f: Fiche,
  acteur: { identifiant: string; role: string },
  envoyerMutation?: OptionsSuppression['envoyerMutation'],
): OptionsSuppression {
  const op = typeof f.op_uuid === 'string' && f.op_uuid !== '' ? { op_uuid: f.op_uuid } : {};
  return { table, fiches: [{ id: String(f.id), version: Number(f.version_enregistrement) || 1, ...op }], acteur, envoyerMutation };
}

/** What a deletion's request names of the copy it was made on. */
export function cleBaseSuppression(cle: string, version: unknown, opBase: unknown): string {
  return `${cle}|${Number(version) || 0}|${typeof opBase === 'string' ? opBase : ''}`;
}

/** The values a form holds when opened on a record, with a new mark. */
export function valeursFormulaire(f: Fiche, jeton: string): Record<string, unknown> {
  const v: Record<string, unknown> = { ...f, sim_jeton: jeton, est_exemple: false };
  for (const cle of ['op_uuid', 'version_enregistrement', 'cree_le', 'modifie_le', 'est_formation']) delete v[cle];
  return v;
}

/** Every record of an installation, table by table, in the schedule's order. */
export async function fichesDe(m: Modules, ctx: Contexte): Promise<[string, Fiche][]> {
  activer(ctx);
  const toutes: [string, Fiche][] = [];
  for (const t of TABLES) for (const f of ordonnees(await m.base.lireToutesFiches(t))) toutes.push([t, f]);
  return toutes;
}

/** mulberry32: small, fast and enough for a schedule. */
function generateur(graine: number): () => number {
  let a = graine >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export class Monde {
  readonly rnd: () => number;
  etape = 0;
  readonly violations: Violation[] = [];
  readonly trace: string[] = [];
  readonly stats: Record<string, number> = {};
  /** Answers the phones got so far. */
  reponsesRecues = 0;

  // The state files are written with fsync at every accepted change: kept in memory when possible.
  readonly dossier = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'mavelo-sim-'));
  hote!: HoteSimule;
  /** The host's end, when a page died with it inside a transaction. */
  arretHote: Promise<void> = Promise.resolve();
  readonly ctxA = new Contexte(nouvelleBaseMemoire());
  readonly ctxB = new Contexte(nouvelleBaseMemoire());
  readonly comptes: CompteSim[] = [];
  /** Every change a phone sent, by its operation id. */
  readonly ops = new Map<string, OpSim>();
  readonly jetonsDeSession = new Map<string, string>();
  /** When a phone's person settled a conflict on a record, by record. */
  readonly regleesSurTelephone = new Map<string, number[]>();
  /** Every save made from the owner's form. */
  readonly enregistrementsProprietaire: EnregistrementProprietaire[] = [];
  /** What the owner's database committed, operation by operation. */
  ecritures!: EcrituresProprietaire;
  /**
   * The mark each phone deletion was made on, by what its request names (record, base version,
   * base operation): a queued deletion may reach the network many steps later, after others.
   */
  readonly basesSuppression = new Map<string, string>();
  /** Run once between the owner's next pull and its confirmation: phones acting meanwhile. */
  entreTirageEtConfirmation: (() => Promise<void>) | null = null;

  // The actors and the rules, each in its own file, set up by the schedule.
  filiation!: Filiation;
  invariants!: Invariants;
  proprietaire!: PageDuProprietaire;
  telephones!: Telephones;
  installationB!: InstallationB;

  constructor(readonly graine: number) {
    this.rnd = generateur(graine);
  }

  hasard(n: number): number {
    return Math.floor(this.rnd() * n);
  }
  choisir<T>(liste: readonly T[]): T | undefined {
    return liste.length === 0 ? undefined : liste[this.hasard(liste.length)];
  }
  compter(nom: string, n = 1): void {
    this.stats[nom] = (this.stats[nom] ?? 0) + n;
  }
  noter(texte: string): void {
    this.trace.push(`#${this.etape} ${texte}`);
    if (this.trace.length > 400 && !process.env.SIM_TRACE) this.trace.shift();
  }
  violation(regle: string, detail: string): void {
    this.violations.push({ regle, etape: this.etape, detail });
    this.noter(`VIOLATION ${regle}: ${detail}`);
  }
}
