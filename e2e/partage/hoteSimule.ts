// The host's sharing half as a child process (tests/sharing_sim_host.cpp): the real LAN server
// and the six sharing commands, with their state files in one folder. It can be killed at any
// moment (SIGKILL) and started again on the same folder, as a crashed desktop host would be.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';

/** The harness binary: SIM_HOST_BINARY, else the usual build folder. */
export function cheminHoteSimule(): string {
  const donne = process.env.SIM_HOST_BINARY;
  if (donne) return resolve(donne);
  const dossier = process.env.BUILD_DIR ?? 'build';
  return resolve(dossier, 'tests', 'sharing_sim_host');
}

export const hoteSimuleDisponible = (): boolean => existsSync(cheminHoteSimule());

/** A free loopback port, chosen by the system. */
export function portLibre(): Promise<number> {
  return new Promise((ok, ko) => {
    const s = createServer();
    s.once('error', ko);
    s.listen(0, '127.0.0.1', () => {
      const adresse = s.address();
      const port = typeof adresse === 'object' && adresse ? adresse.port : 0;
      s.close(() => ok(port));
    });
  });
}

export class HoteTue extends Error {
  constructor() {
    super('processus hôte arrêté');
    this.name = 'HoteTue';
  }
}

interface Attente {
  ok(valeur: unknown): void;
  ko(erreur: unknown): void;
}

/** One run of the host process. Commands are answered in order. */
export class HoteSimule {
  private processus: ChildProcessWithoutNullStreams | null = null;
  private suivant = 1;
  private readonly attentes = new Map<number, Attente>();
  /** The port the server bound at its last start (0 before). */
  port = 0;
  /**
   * The server of this process listens now. Between a stop (or a crash) and the next start,
   * the port is free and another program on the machine may have taken it: a phone must not
   * reach that one instead, just as a real phone then gets no answer from the owner's device.
   */
  ecoute = false;
  /** How far the server's clock was moved ahead; kept across restarts. */
  private avance = 0;

  constructor(
    private readonly dossier: string,
    /** The port asked for at every start, whatever the page asks. */
    private readonly portDemande: number,
  ) {}

  get vivant(): boolean {
    return this.processus !== null;
  }

  lancer(): void {
    if (this.processus) return;
    const p = spawn(cheminHoteSimule(), [this.dossier], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.processus = p;
    const lignes = createInterface({ input: p.stdout });
    lignes.on('line', (ligne) => {
      let reponse: { id?: number; ok?: boolean; valeur?: unknown; erreur?: string };
      try {
        reponse = JSON.parse(ligne) as typeof reponse;
      } catch {
        return;
      }
      const attente = typeof reponse.id === 'number' ? this.attentes.get(reponse.id) : undefined;
      if (!attente) return;
      this.attentes.delete(reponse.id!);
      if (reponse.ok) attente.ok(reponse.valeur);
      else attente.ko(reponse.erreur ?? 'échec');
    });
    p.stderr.resume();
    if (this.avance > 0) p.stdin.write(`${JSON.stringify({ id: 0, commande: 'avancer_horloge', args: { ms: this.avance } })}\n`);
    p.on('exit', () => {
      if (this.processus === p) {
        this.processus = null;
        this.ecoute = false;
      }
      for (const a of this.attentes.values()) a.ko(new HoteTue());
      this.attentes.clear();
    });
  }

  /** A host command as the page invokes it; the start command always asks for this run's port. */
  async invoquer(commande: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const p = this.processus;
    if (!p) throw new HoteTue();
    const id = this.suivant++;
    const envoyes = commande === 'demarrer_serveur_wifi' ? { ...args, port: this.portDemande } : args;
    if (commande === 'demarrer_serveur_wifi' || commande === 'arreter_serveur_wifi') this.ecoute = false;
    const valeur = await new Promise<unknown>((ok, ko) => {
      this.attentes.set(id, { ok, ko });
      p.stdin.write(`${JSON.stringify({ id, commande, args: envoyes })}\n`);
    });
    if (commande === 'demarrer_serveur_wifi' && typeof valeur === 'string') {
      const etat = JSON.parse(valeur) as { port?: unknown };
      if (typeof etat.port === 'number') this.port = etat.port;
      this.ecoute = this.processus === p;
    }
    return valeur;
  }

  async avancerHorloge(ms: number): Promise<void> {
    this.avance += ms;
    if (this.processus) await this.invoquer('avancer_horloge', { ms });
  }

  /** The server's clock, as milliseconds since 1970. */
  maintenant(): number {
    return Date.now() + this.avance;
  }

  /** SIGKILL, and waits until the process is gone. */
  async tuer(): Promise<void> {
    const p = this.processus;
    if (!p) return;
    const fin = new Promise<void>((ok) => p.once('exit', () => ok()));
    p.kill('SIGKILL');
    await fin;
  }

  /** Closes stdin and waits for the end (kills after 5 s). */
  async fermer(): Promise<void> {
    const p = this.processus;
    if (!p) return;
    const fin = new Promise<void>((ok) => p.once('exit', () => ok()));
    p.stdin.end();
    const garde = setTimeout(() => p.kill('SIGKILL'), 5000);
    await fin;
    clearTimeout(garde);
  }
}
