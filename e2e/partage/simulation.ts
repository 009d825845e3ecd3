// A randomized run of the whole Wi-Fi sharing protocol: the real host process (LAN server and
// sharing commands), the owner's page, several phones and a second installation, driven by a
// seeded schedule of edits, sign-ins, revocations, restarts, packets and crashes. Every record
// carries a mark (`sim_jeton`) naming the edit that wrote it and the edit it was based on, so
// that what the owner's database holds can be traced back to who changed what.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { DBCore, DBCoreTable, Middleware } from 'dexie';
import type { Conflit } from '../../ui/core/conflitsEnAttente';
import type { Fiche } from '../../ui/core/fiche';
import type { SessionCollaborateur } from '../../ui/team/sessionCollaborateur';
import { activer, Contexte, contenuIndexedDb, nouvelleBaseMemoire } from './contexte';
import { HoteSimule, portLibre } from './hoteSimule';
import { chargerModules, type Modules } from './modules';

export const TABLES = ['budget_participatif_civora', 'doleances_liaison_mairie'] as const;
const PROPRIETAIRE = { identifiant: 'proprietaire', role: 'proprietaire' };
const INSTALLATION_B = { identifiant: 'bureau_annexe', role: 'proprietaire' };
const API_MUTATION = '/api/wifi/mutate';
const API_CONNEXION = '/api/wifi/login';
const INACTIVITE_MS = 300_000;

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

/**
 * What stands for a record's unmarked sample version when a person chose it in a conflict:
 * one name per record, so that the choice covers that record only.
 */
const exempleDe = (cle: string): string => `exemple ${cle}`;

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

interface CompteSim {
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

interface ReponseOp {
  statut: number;
  compte: string;
  idempotent: boolean;
  etape: number;
}

/** One change as the phones sent it, with every answer it got. */
interface OpSim {
  op: string;
  type: string;
  cle: string;
  jeton: string;
  premierCompte: string;
  premiereEtape: number;
  horsLigneAuDepart: boolean;
  reponses: ReponseOp[];
}

interface Observee {
  jeton: string;
  version: number;
  depuis: number;
}

/** The owner's page: its modules, its pending hooks, and when it is to die. */
interface PageProprietaire {
  m: Modules;
  cycle: InstanceType<Modules['cycle']['CyclePartage']>;
  demandes: ('pousser' | 'cycle')[];
  morte: boolean;
  /** Effects left before the page dies (a host answer received, a database write); null: none planned. */
  reste: number | null;
  /** The host process dies with the page. */
  avecHote: boolean;
  formes: Map<string, Fiche>;
}

interface Telephone {
  nom: string;
  ctx: Contexte;
  m: Modules;
  session: SessionCollaborateur;
  enLigne: boolean;
  compte: CompteSim | null;
  derniereActivite: number;
  comptesUtilises: Set<string>;
}

const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);
const jetonDe = (f: unknown): string => (estObjet(f) && typeof f.sim_jeton === 'string' ? f.sim_jeton : '');

/** Records in an order that does not depend on their random ids: by mark (the schedule's own numbering). */
const ordonnees = (fiches: readonly Fiche[]): Fiche[] =>
  [...fiches].sort((a, b) => Number(jetonDe(a).slice(1)) - Number(jetonDe(b).slice(1)) || String(a.id).localeCompare(String(b.id)));

type OptionsSuppression = Parameters<Modules['mutations']['supprimerDepuisEcran']>[0];

/** A deletion of one record as the list showed it (the record's id, and the version it was seen at). */
function suppression(table: string, f: Fiche, acteur: { identifiant: string; role: string }, envoyerMutation?: OptionsSuppression['envoyerMutation']): OptionsSuppression {
  const op = typeof f.op_uuid === 'string' && f.op_uuid !== '' ? { op_uuid: f.op_uuid } : {};
  return { table, fiches: [{ id: String(f.id), version: Number(f.version_enregistrement) || 1, ...op }], acteur, envoyerMutation };
}

const hacherRapide = async (secret: string, sel: string): Promise<string> => {
  const { createHash } = await import('node:crypto');
  return createHash('sha256').update(`${sel}|${secret}`).digest('hex');
};

export class Simulation {
  private readonly rnd: () => number;
  private etape = 0;
  readonly violations: Violation[] = [];
  private readonly trace: string[] = [];
  readonly stats: Record<string, number> = {};

  // The state files are written with fsync at every accepted change: kept in memory when possible.
  private readonly dossier = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'mavelo-sim-'));
  private hote!: HoteSimule;
  /** The host's end, when a page died with it inside a transaction. */
  private arretHote: Promise<void> = Promise.resolve();
  private readonly ctxA = new Contexte(nouvelleBaseMemoire());
  private readonly ctxB = new Contexte(nouvelleBaseMemoire());
  private page!: PageProprietaire;
  private mB!: Modules;
  private readonly telephones: Telephone[] = [];
  private readonly comptes: CompteSim[] = [];

  private compteurJetons = 0;
  private readonly parents = new Map<string, string | null>();
  private readonly auteurs = new Map<string, string>();
  /** Edges "this mark knowingly replaces that one": conflicts settled, packets' higher versions. */
  private readonly remplace = new Map<string, Set<string>>();
  private readonly ops = new Map<string, OpSim>();
  private readonly jetonsDeSession = new Map<string, string>();
  private readonly suppressions = new Map<string, number[]>();
  private readonly regleesSurTelephone = new Map<string, number[]>();
  private observation = new Map<string, Observee>();
  private permisImport = new Map<string, string>();

  constructor(readonly graine: number) {
    this.rnd = generateur(graine);
  }

  // ---------- small helpers ----------

  private hasard(n: number): number {
    return Math.floor(this.rnd() * n);
  }
  private choisir<T>(liste: readonly T[]): T | undefined {
    return liste.length === 0 ? undefined : liste[this.hasard(liste.length)];
  }
  private compter(nom: string, n = 1): void {
    this.stats[nom] = (this.stats[nom] ?? 0) + n;
  }
  private noter(texte: string): void {
    this.trace.push(`#${this.etape} ${texte}`);
    if (this.trace.length > 400 && !process.env.SIM_TRACE) this.trace.shift();
  }
  private violation(regle: string, detail: string): void {
    this.violations.push({ regle, etape: this.etape, detail });
    this.noter(`VIOLATION ${regle}: ${detail}`);
  }

  private nouveauJeton(parent: string | null, auteur: string): string {
    const j = `J${++this.compteurJetons}`;
    this.parents.set(j, parent || null);
    this.auteurs.set(j, auteur);
    return j;
  }

  private ajouterRemplacement(gagnant: string, perdant: string): void {
    if (!gagnant || !perdant || gagnant === perdant) return;
    const s = this.remplace.get(gagnant) ?? new Set<string>();
    s.add(perdant);
    this.remplace.set(gagnant, s);
  }

  /** True when `recent` was built on `ancien`, directly or through settled choices. */
  private descendDe(recent: string, ancien: string): boolean {
    if (recent === ancien) return true;
    const vus = new Set<string>();
    const pile = [recent];
    while (pile.length > 0) {
      const j = pile.pop()!;
      if (j === ancien) return true;
      if (vus.has(j)) continue;
      vus.add(j);
      const p = this.parents.get(j);
      if (p) pile.push(p);
      for (const r of this.remplace.get(j) ?? []) pile.push(r);
    }
    return false;
  }

  private supprimeDepuis(cle: string, etape: number): boolean {
    return (this.suppressions.get(cle) ?? []).some((e) => e >= etape);
  }
  private noterSuppression(cle: string): void {
    const l = this.suppressions.get(cle) ?? [];
    l.push(this.etape);
    this.suppressions.set(cle, l);
  }

  // ---------- the owner's page ----------

  private effet(page: PageProprietaire): boolean {
    if (page.morte) return true;
    if (page.reste === null) return false;
    page.reste -= 1;
    if (page.reste > 0) return false;
    page.morte = true;
    this.noter(`page du propriétaire tuée${page.avecHote ? ' avec le processus hôte' : ''}`);
    return true;
  }

  private arret(page: PageProprietaire): Middleware<DBCore> {
    return {
      stack: 'dbcore',
      name: 'simulation-arret',
      create: (bas) => ({
        ...bas,
        table: (nom: string): DBCoreTable => {
          const t = bas.table(nom);
          return {
            ...t,
            mutate: (req) => {
              if (this.effet(page)) {
                // A page that dies leaves its open transaction uncommitted: the error is thrown
                // at once, for waiting here (on the host's end, say) would let IndexedDB commit
                // what the transaction wrote so far, which no real crash does.
                if (page.avecHote) this.arretHote = this.hote.tuer();
                return Promise.reject(new Error('page arrêtée'));
              }
              return t.mutate(req);
            },
          };
        },
      }),
    };
  }

  private noterTirage(texte: string): void {
    const r = JSON.parse(texte) as { mutations?: { type?: string; table?: string; id?: string; record?: { id?: string; sim_jeton?: string } }[]; comptes_maj?: unknown };
    const m = (r.mutations ?? []).map((x) => `${x.type === 'delete' ? `suppr ${String(x.id).slice(0, 8)}` : `${String(x.record?.id).slice(0, 8)} ${x.record?.sim_jeton ?? ''}`}`);
    if (m.length > 0 || Array.isArray(r.comptes_maj)) this.noter(`tirage : [${m.join(', ')}]${Array.isArray(r.comptes_maj) ? ' + comptes_maj' : ''}`);
  }

  private async ouvrirPage(): Promise<void> {
    activer(this.ctxA);
    const m = await chargerModules();
    const page: PageProprietaire = {
      m,
      cycle: null as unknown as PageProprietaire['cycle'],
      demandes: [],
      morte: false,
      reste: null,
      avecHote: false,
      // A reloaded page has no form open.
      formes: new Map(),
    };
    m.base.base().use(this.arret(page));
    this.ctxA.hote = {
      invoke: async (commande: string, args?: Record<string, unknown>) => {
        if (page.morte) throw new Error('page arrêtée');
        const valeur = await this.hote.invoquer(commande, args ?? {});
        if (commande === 'tirer_mutations_wifi' && typeof valeur === 'string') this.noterTirage(valeur);
        if (this.effet(page)) {
          if (page.avecHote) await this.hote.tuer();
          throw new Error('page arrêtée');
        }
        return valeur;
      },
    };
    activer(this.ctxA);
    m.relais.brancherRelaisPartage({
      pousserSnapshot: () => {
        page.demandes.push('pousser');
        return Promise.resolve();
      },
      lancerCycle: () => {
        page.demandes.push('cycle');
        return Promise.resolve();
      },
    });
    page.cycle = new m.cycle.CyclePartage(m.cycle.dependancesHote, {});
    this.page = page;
    const etat = await m.serveurWifi.etatServeurWifi();
    m.relais.definirEtatPartage(etat);
    if (etat.actif) await page.cycle.tirerEtAppliquer(true);
  }

  /** Runs what the screens asked of the sharing (a push, a cycle), as its relay would. */
  private async viderDemandes(): Promise<void> {
    const page = this.page;
    activer(this.ctxA);
    while (page.demandes.length > 0 && !page.morte) {
      const d = page.demandes.shift()!;
      if (d === 'pousser') await page.cycle.pousserSnapshot().catch(() => undefined);
      else {
        page.cycle.signalerChangement();
        if (page.m.relais.etatPartage().actif) await page.cycle.tirerEtAppliquer();
      }
    }
  }

  /** After a step: a dead page is loaded again (and a dead host started again), then observed. */
  private async apresEtapeProprietaire(): Promise<void> {
    await this.arretHote;
    if (this.page.morte) {
      this.compter('pagesTuees');
      try {
        this.page.m.base.fermerBase();
      } catch {
        // already closed
      }
      if (!this.hote.vivant) {
        this.compter('hotesTues');
        this.hote.lancer();
      }
      await this.ouvrirPage();
    }
    if (!this.hote.vivant) this.hote.lancer();
    await this.observer();
  }

  private async cycleProprietaire(): Promise<void> {
    activer(this.ctxA);
    if (!this.page.m.relais.etatPartage().actif) return;
    await this.page.cycle.tirerEtAppliquer(true);
  }

  private async activerPartage(): Promise<void> {
    activer(this.ctxA);
    const message = await this.page.m.commandes.basculerPartage(PROPRIETAIRE.identifiant);
    this.noter(`partage : ${message.slice(0, 50)}`);
  }

  /** Reads the owner's records and checks every change since the last look. */
  private async observer(): Promise<void> {
    activer(this.ctxA);
    const actuel = new Map<string, Observee>();
    for (const table of TABLES) {
      for (const f of await this.page.m.base.lireToutesFiches(table)) {
        const cle = `${table}:${f.id}`;
        const avant = this.observation.get(cle);
        const jeton = jetonDe(f);
        actuel.set(cle, { jeton, version: Number(f.version_enregistrement), depuis: avant?.jeton === jeton ? avant.depuis : this.etape });
      }
    }
    for (const [cle, avant] of this.observation) {
      const apres = actuel.get(cle);
      if (!apres) {
        this.noterSuppression(cle);
        continue;
      }
      // Sample records carry no mark: they are the same everywhere until someone edits them.
      if (avant.jeton === '' || apres.jeton === avant.jeton || this.descendDe(apres.jeton || exempleDe(cle), avant.jeton)) continue;
      if (this.permisImport.get(cle) === apres.jeton) {
        this.ajouterRemplacement(apres.jeton, avant.jeton);
        this.compter('remplacementsParVersionDePaquet');
        continue;
      }
      if (this.supprimeDepuis(cle, avant.depuis)) continue;
      this.violation(
        'écrasée sans conflit',
        `${cle} : ${avant.jeton} (v${avant.version}, ${this.auteurs.get(avant.jeton) ?? '?'}) remplacée par ${apres.jeton} (v${apres.version}, ${
          this.auteurs.get(apres.jeton) ?? '?'
        }, faite sur ${this.parents.get(apres.jeton) ?? 'rien'})`,
      );
      // Reported once: the newer mark now stands for the record.
      this.ajouterRemplacement(apres.jeton, avant.jeton);
    }
    this.observation = actuel;
    this.permisImport = new Map();
  }

  // ---------- conflicts ----------

  private verifierDifferenceVisible(m: Modules, c: Conflit, lieu: string): void {
    const lignes = m.comparaison.lignesComparaison(c);
    if (!lignes.some((l) => l.differe)) {
      this.violation('conflit sans différence visible', `${lieu} ${c.table}:${c.id} (${c.source})`);
    }
  }

  private async reglerConflits(m: Modules, lieu: string, regler: (c: Conflit, choix: 'local' | 'distant') => Promise<boolean>): Promise<void> {
    for (let i = 0; i < 6; i++) {
      const c = m.conflits.conflitsEnAttente()[0];
      if (!c) return;
      this.verifierDifferenceVisible(m, c, lieu);
      const choix = this.rnd() < 0.5 ? 'local' : 'distant';
      let ok = false;
      try {
        ok = await regler(c, choix);
      } catch {
        ok = false;
      }
      this.noter(`${lieu} règle ${c.table}:${c.id.slice(0, 8)} (${c.source}) → ${choix}${ok ? '' : ' (non réglé)'}`);
      if (!ok) {
        if (m.conflits.conflitsEnAttente()[0] === c) m.conflits.retirerPremierConflit();
        continue;
      }
      const [gagnant, perdant] = choix === 'local' ? [c.local, c.distant] : [c.distant, c.local];
      this.ajouterRemplacement(jetonDe(gagnant) || exempleDe(`${c.table}:${c.id}`), jetonDe(perdant));
      this.compter('conflitsRegles');
      if (m.conflits.conflitsEnAttente()[0] === c) m.conflits.retirerPremierConflit();
    }
  }

  private async reglerConflitsProprietaire(): Promise<void> {
    activer(this.ctxA);
    const m = this.page.m;
    await this.reglerConflits(m, 'propriétaire', async (c, choix) => {
      const r = await m.resolution.resoudreConflit(c, choix, PROPRIETAIRE);
      if (r.ok) m.relais.apresModificationFiche();
      return r.ok;
    });
    await this.viderDemandes();
  }

  // ---------- the owner's actions ----------

  private valeursFormulaire(f: Fiche, jeton: string): Record<string, unknown> {
    const v: Record<string, unknown> = { ...f, sim_jeton: jeton, est_exemple: false };
    for (const cle of ['op_uuid', 'version_enregistrement', 'cree_le', 'modifie_le', 'est_formation']) delete v[cle];
    return v;
  }

  private async fichesDe(m: Modules, ctx: Contexte): Promise<[string, Fiche][]> {
    activer(ctx);
    const toutes: [string, Fiche][] = [];
    for (const t of TABLES) for (const f of ordonnees(await m.base.lireToutesFiches(t))) toutes.push([t, f]);
    return toutes;
  }

  private async ouvrirFormulaire(): Promise<void> {
    const [table, f] = this.choisir(await this.fichesDe(this.page.m, this.ctxA)) ?? [];
    if (!table || !f) return;
    const cle = `${table}:${f.id}`;
    this.page.formes.set(cle, structuredClone(f));
    this.noter(`propriétaire ouvre « Modifier » sur ${cle} (${jetonDe(f)} v${f.version_enregistrement})`);
  }

  private async enregistrerFormulaire(): Promise<void> {
    const cle = this.choisir([...this.page.formes.keys()]);
    if (!cle) return;
    const f = this.page.formes.get(cle)!;
    this.page.formes.delete(cle);
    const table = cle.slice(0, cle.indexOf(':'));
    const jeton = this.nouveauJeton(jetonDe(f), 'proprietaire');
    activer(this.ctxA);
    const r = await this.page.m.mutations.enregistrerDepuisEcran({
      table,
      fiche: this.valeursFormulaire(f, jeton),
      versionBase: Number(f.version_enregistrement) || 0,
      opBase: typeof f.op_uuid === 'string' ? f.op_uuid : undefined,
      acteur: PROPRIETAIRE,
    });
    this.noter(`propriétaire enregistre ${cle} ${jeton} sur v${f.version_enregistrement} → ${r.ok ? 'ok' : r.conflit ? 'conflit' : r.message}`);
    if (r.ok) this.page.m.relais.apresModificationFiche();
    // The cycle that follows a save runs a little later: a phone may act in between.
    if (this.rnd() < 0.7) await this.viderDemandes();
  }

  private async creerFicheProprietaire(): Promise<void> {
    const table = this.choisir(TABLES)!;
    const jeton = this.nouveauJeton(null, 'proprietaire');
    activer(this.ctxA);
    const r = await this.page.m.mutations.enregistrerDepuisEcran({ table, fiche: { sim_jeton: jeton, libelle: `fiche ${jeton}`, est_exemple: false }, acteur: PROPRIETAIRE });
    this.noter(`propriétaire crée ${table}:${r.fiche?.id.slice(0, 8)} ${jeton}`);
    if (r.ok) this.page.m.relais.apresModificationFiche();
    if (this.rnd() < 0.7) await this.viderDemandes();
  }

  private async supprimerFicheProprietaire(): Promise<void> {
    const [table, f] = this.choisir(await this.fichesDe(this.page.m, this.ctxA)) ?? [];
    if (!table || !f) return;
    activer(this.ctxA);
    const r = await this.page.m.mutations.supprimerDepuisEcran(suppression(table, f, PROPRIETAIRE));
    this.noter(`propriétaire supprime ${table}:${f.id.slice(0, 8)} → ${r.ok}`);
    if (r.ok) {
      this.noterSuppression(`${table}:${f.id}`);
      this.page.m.relais.apresModificationFiche();
    }
    await this.viderDemandes();
  }

  private async creerCompte(role: CompteSim['role']): Promise<void> {
    const n = this.comptes.length + 1;
    const identifiant = `collab${n}`;
    activer(this.ctxA);
    const r = await this.page.m.comptes.creerCollaborateur(
      { nomComplet: `Collaborateur ${n}`, identifiant, pin: '135790', motDePasse: 'initial1', telephoneWhatsapp: '', role },
      PROPRIETAIRE.identifiant,
      'http://127.0.0.1',
    );
    if (!r.ok) throw new Error(`création du compte refusée : ${r.message}`);
    this.comptes.push({
      id: r.compte.id,
      identifiant,
      role,
      pin: '135790',
      motDePasse: 'initial1',
      pinPerso: `24680${n}`,
      mdpPerso: `perso-${n}`,
      premierAccesFait: false,
      code: r.invitation.code,
      actif: true,
    });
    await this.viderDemandes();
  }

  private async revoquerOuRetablir(): Promise<void> {
    const c = this.choisir(this.comptes);
    if (!c) return;
    activer(this.ctxA);
    const message = await this.page.m.comptes.definirActivation(c.id, !c.actif, PROPRIETAIRE.identifiant);
    if (message !== null) c.actif = !c.actif;
    this.noter(`propriétaire ${c.actif ? 'rétablit' : 'révoque'} ${c.identifiant}`);
    await this.viderDemandes();
  }

  private async revoquerAppareil(): Promise<void> {
    activer(this.ctxA);
    const sessions = this.page.m.relais.etatPartage().sessions as { token?: string; identifiant?: string; device_label?: string }[];
    const s = this.choisir(sessions.filter((x) => typeof x.token === 'string').sort((a, b) => String(a.identifiant).localeCompare(String(b.identifiant))));
    if (!s) return;
    await this.page.m.commandes
      .revoquerAppareil(PROPRIETAIRE.identifiant, { token: s.token!, identifiant: s.identifiant ?? '', nom_complet: '', role: '', device_label: s.device_label ?? '', derniere_activite_ms: 0 })
      .catch(() => undefined);
    this.noter(`propriétaire révoque l'appareil de ${s.identifiant}`);
  }

  private async redemarrerPartage(): Promise<void> {
    activer(this.ctxA);
    if (this.page.m.relais.etatPartage().actif) await this.activerPartage();
    if (this.rnd() < 0.5) await this.hote.avancerHorloge(1000 + this.hasard(20_000));
    await this.activerPartage();
  }

  /**
   * A quiet spell: nobody changes anything for several minutes, the signed-in phones only keep
   * reading the owner's data, then the owner stops and restarts sharing.
   */
  private async periodeCalme(): Promise<void> {
    this.noter('période calme : lectures seules pendant 6 minutes, puis redémarrage du partage');
    for (let i = 0; i < 8; i++) {
      await this.hote.avancerHorloge(45_000);
      for (const t of this.telephones) if (t.enLigne) await this.synchroniser(t);
    }
    await this.redemarrerPartage();
    for (const t of this.telephones) if (t.enLigne) await this.synchroniser(t);
  }

  private planifierMort(avecHote: boolean): void {
    this.page.reste = 1 + this.hasard(8);
    this.page.avecHote = avecHote;
  }

  // ---------- the second installation and packets ----------

  private async editerB(): Promise<void> {
    const choisie = this.choisir(await this.fichesDe(this.mB, this.ctxB));
    const f = choisie?.[1];
    const table = choisie?.[0] ?? this.choisir(TABLES)!;
    activer(this.ctxB);
    if (f && this.rnd() < 0.15) {
      await this.mB.mutations.supprimerDepuisEcran(suppression(table, f, INSTALLATION_B));
      this.noter(`installation B supprime ${table}:${f.id.slice(0, 8)}`);
      return;
    }
    const jeton = this.nouveauJeton(f ? jetonDe(f) : null, 'bureau_annexe');
    const fiche = f ? this.valeursFormulaire(f, jeton) : { sim_jeton: jeton, libelle: `fiche ${jeton}`, est_exemple: false };
    const r = await this.mB.mutations.enregistrerDepuisEcran({ table, fiche, versionBase: f ? Number(f.version_enregistrement) : 0, opBase: typeof f?.op_uuid === 'string' ? f.op_uuid : undefined, acteur: INSTALLATION_B });
    this.noter(`installation B ${f ? 'modifie' : 'crée'} ${table}:${(r.fiche?.id ?? '').slice(0, 8)} ${jeton} → ${r.ok ? 'ok' : r.message}`);
  }

  private async paquetVersProprietaire(): Promise<void> {
    activer(this.ctxB);
    const paquet = JSON.parse(JSON.stringify(await this.mB.paquet.construirePaquet())) as { tables: Record<string, Fiche[]> };
    activer(this.ctxA);
    for (const t of TABLES) {
      for (const f of paquet.tables[t] ?? []) {
        const locale = await this.page.m.base.lireFiche(t, f.id);
        if (locale && Number(f.version_enregistrement) > Number(locale.version_enregistrement)) this.permisImport.set(`${t}:${f.id}`, jetonDe(f));
      }
    }
    const r = await this.page.m.paquet.importerPaquet(paquet, PROPRIETAIRE);
    this.noter(`paquet B → propriétaire : ${r.message}`);
    if (r.ok) this.page.m.relais.apresModificationFiche();
    await this.viderDemandes();
  }

  private async paquetVersB(): Promise<void> {
    activer(this.ctxA);
    const paquet = JSON.parse(JSON.stringify(await this.page.m.paquet.construirePaquet())) as unknown;
    activer(this.ctxB);
    const r = await this.mB.paquet.importerPaquet(paquet, INSTALLATION_B);
    this.noter(`paquet propriétaire → B : ${r.message}`);
  }

  private async reglerConflitsB(): Promise<void> {
    activer(this.ctxB);
    await this.reglerConflits(this.mB, 'installation B', async (c, choix) => (await this.mB.resolution.resoudreConflit(c, choix, INSTALLATION_B)).ok);
  }

  // ---------- phones ----------

  private requetePour(t: Telephone): typeof fetch {
    return async (url: RequestInfo | URL, init?: RequestInit) => {
      const chemin = String(url);
      const entetes = (init?.headers ?? {}) as Record<string, string>;
      const token = (entetes.Authorization ?? '').replace(/^Bearer /, '');
      let op: OpSim | undefined;
      if (chemin === API_MUTATION && typeof init?.body === 'string') {
        const corps = JSON.parse(init.body) as Record<string, unknown>;
        const id = corps.type === 'upsert' && estObjet(corps.record) ? String(corps.record.id) : String(corps.id);
        const opId = String(corps.op_uuid);
        op = this.ops.get(opId);
        if (!op) {
          op = {
            op: opId,
            type: String(corps.type),
            cle: `${String(corps.table)}:${id}`,
            jeton: jetonDe(corps.record),
            premierCompte: this.jetonsDeSession.get(token) ?? t.compte?.identifiant ?? '?',
            premiereEtape: this.etape,
            horsLigneAuDepart: !t.enLigne || !this.hote.ecoute,
            reponses: [],
          };
          this.ops.set(opId, op);
        }
      }
      if (!t.enLigne || !this.hote.ecoute || this.hote.port === 0) throw new TypeError('Failed to fetch');
      const r = await fetch(`http://127.0.0.1:${this.hote.port}${chemin}`, init);
      const texte = await r.text();
      let corps: Record<string, unknown> = {};
      try {
        corps = JSON.parse(texte) as Record<string, unknown>;
      } catch {
        // not JSON: the page sees it as such
      }
      if (token && r.status !== 401) t.derniereActivite = this.hote.maintenant();
      if (r.status === 401 && typeof corps.erreur === 'string' && corps.erreur.includes('inactivité') && t.derniereActivite > 0) {
        const calme = this.hote.maintenant() - t.derniereActivite;
        if (calme < INACTIVITE_MS - 60_000) {
          this.violation('session fermée par un redémarrage', `${t.nom} (${t.compte?.identifiant}) actif il y a ${Math.round(calme / 1000)} s : « ${corps.erreur} »`);
        }
      }
      if (chemin === API_CONNEXION && r.ok && typeof corps.token === 'string' && estObjet(corps.compte)) {
        this.jetonsDeSession.set(corps.token, String(corps.compte.identifiant));
      }
      if (op) {
        const compte = this.jetonsDeSession.get(token) ?? '?';
        const idempotent = corps.idempotent === true;
        op.reponses.push({ statut: r.status, compte, idempotent, etape: this.etape });
        if (r.ok && !idempotent) {
          this.compter('changementsAcceptes');
          if (compte !== op.premierCompte) {
            this.violation('appliquée sous un autre compte', `${op.type} ${op.cle} faite par ${op.premierCompte}, acceptée dans la session de ${compte}`);
          }
          if (op.type === 'delete') this.noterSuppression(op.cle);
        }
        if (r.status === 409) this.compter('conflits409');
      }
      const entetes2 = new Headers(r.headers);
      entetes2.delete('content-encoding');
      entetes2.delete('content-length');
      return new Response([101, 204, 205, 304].includes(r.status) ? null : texte, { status: r.status, headers: entetes2 });
    };
  }

  private async nouveauTelephone(nom: string): Promise<void> {
    const ctx = new Contexte(nouvelleBaseMemoire());
    activer(ctx);
    const m = await chargerModules();
    const t: Telephone = {
      nom,
      ctx,
      m,
      session: null as unknown as SessionCollaborateur,
      enLigne: true,
      compte: null,
      derniereActivite: 0,
      comptesUtilises: new Set(),
    };
    t.session = new m.session.SessionCollaborateur(this.requetePour(t));
    this.telephones.push(t);
  }

  private outils(t: Telephone) {
    let n = 0;
    return {
      requete: this.requetePour(t),
      hacher: hacherRapide,
      nouveauSel: () => `${t.nom}${++n}`.padEnd(32, '0').replace(/[^0-9a-f]/g, 'a'),
      deviceLabel: `Téléphone ${t.nom}`,
    };
  }

  private async connecter(t: Telephone, c: CompteSim): Promise<boolean> {
    activer(t.ctx);
    if (t.session.lire().token) t.session.terminer('changement de compte', true);
    t.compte = null;
    const o = this.outils(t);
    let ctx = t.m.connexion.contexteDirect(c.identifiant);
    const saisie = { identifiant: c.identifiant, motDePasse: c.motDePasse, pin: c.pin, nouveauMdp: '', confirmationMdp: '', nouveauPin: '', confirmationPin: '' };
    if (!c.premierAccesFait) {
      const v = await t.m.connexion.validerCodeInvitation(c.code, o);
      if (!v.ok) {
        this.noter(`${t.nom} code de ${c.identifiant} refusé : ${v.message}`);
        if (c.actif && /expiré|utilisée|introuvable|annulée/.test(v.message)) await this.nouvelleInvitation(c).catch(() => undefined);
        return false;
      }
      ctx = v.contexte;
      Object.assign(saisie, { nouveauMdp: c.mdpPerso, confirmationMdp: c.mdpPerso, nouveauPin: c.pinPerso, confirmationPin: c.pinPerso });
    } else {
      Object.assign(saisie, { motDePasse: c.mdpPerso, pin: c.pinPerso });
    }
    activer(t.ctx);
    const r = await t.m.connexion.seConnecter(saisie, ctx, o);
    if (!r.ok) {
      this.noter(`${t.nom} connexion de ${c.identifiant} refusée : ${r.message}`);
      if (c.premierAccesFait && c.actif && /incorrect|Premier accès/i.test(r.message) && this.hote.ecoute) {
        this.violation('identifiants personnels perdus', `${c.identifiant} : « ${r.message} » avec le PIN choisi au premier accès`);
        // The person starts the first access again with the owner's initial credentials.
        c.premierAccesFait = false;
      }
      return false;
    }
    c.premierAccesFait = true;
    activer(t.ctx);
    await t.session.ouvrir(r.token, r.compte, r.structure);
    t.compte = c;
    t.comptesUtilises.add(c.identifiant);
    this.noter(`${t.nom} connecté comme ${c.identifiant} (${c.role})`);
    return true;
  }

  private async nouvelleInvitation(c: CompteSim): Promise<void> {
    activer(this.ctxA);
    const comptes = await this.page.m.base.base().comptes.toArray();
    const compte = comptes.find((x) => x.id === c.id);
    if (!compte) return;
    const r = await this.page.m.comptes.inviterDeNouveau(compte as never, 'http://127.0.0.1');
    c.code = r.invitation.code;
    await this.viderDemandes();
  }

  private enSession(t: Telephone): boolean {
    return t.session.lire().token !== null && t.compte !== null;
  }

  private async modifierDepuisTelephone(t: Telephone): Promise<void> {
    activer(t.ctx);
    const etat = t.session.lire();
    if (!this.enSession(t) || !etat.tables) return;
    const acteur = { identifiant: t.compte!.identifiant, role: t.compte!.role };
    const table = this.choisir(TABLES)!;
    const fiches = ordonnees(etat.tables[table] ?? []);
    const f = this.rnd() < 0.75 ? this.choisir(fiches) : undefined;
    if (f && this.rnd() < 0.2) {
      const r = await t.m.mutations.supprimerDepuisEcran(suppression(table, f, acteur, t.session.envoyerMutation));
      this.noter(`${t.nom}/${acteur.identifiant} supprime ${table}:${f.id.slice(0, 8)} → ${r.ok ? (r.horsLigne ? 'hors ligne' : 'ok') : r.message}`);
      return;
    }
    const jeton = this.nouveauJeton(f ? jetonDe(f) : null, acteur.identifiant);
    const fiche = f ? this.valeursFormulaire(f, jeton) : { sim_jeton: jeton, libelle: `fiche ${jeton}`, est_exemple: false };
    const r = await t.m.mutations.enregistrerDepuisEcran({
      table,
      fiche,
      versionBase: f ? Number(f.version_enregistrement) || 0 : 0,
      opBase: typeof f?.op_uuid === 'string' ? f.op_uuid : undefined,
      acteur,
      envoyerMutation: t.session.envoyerMutation,
    });
    this.noter(
      `${t.nom}/${acteur.identifiant} ${f ? 'modifie' : 'crée'} ${table}:${(r.fiche?.id ?? f?.id ?? '').slice(0, 8)} ${jeton} → ${
        r.ok ? (r.horsLigne ? 'hors ligne' : 'ok') : r.conflit ? 'conflit' : r.message
      }`,
    );
  }

  private async synchroniser(t: Telephone): Promise<void> {
    activer(t.ctx);
    if (!this.enSession(t)) return;
    await t.session.synchroniser();
    if (!t.session.lire().token) t.compte = null;
  }

  private async reglerConflitsTelephone(t: Telephone): Promise<void> {
    activer(t.ctx);
    if (!this.enSession(t)) return;
    await this.reglerConflits(t.m, t.nom, async (c, choix) => {
      await t.session.reglerConflit(c, choix);
      // Settling a conflict also settles the record's changes still waiting in this phone's queue.
      const l = this.regleesSurTelephone.get(`${c.table}:${c.id}`) ?? [];
      l.push(this.etape);
      this.regleesSurTelephone.set(`${c.table}:${c.id}`, l);
      return true;
    });
  }

  private async rechargerTelephone(t: Telephone): Promise<void> {
    activer(t.ctx);
    const m = await chargerModules();
    t.m = m;
    t.session = new m.session.SessionCollaborateur(this.requetePour(t));
    const repris = await t.session.reprendre();
    if (!repris) t.compte = null;
    this.noter(`${t.nom} recharge la page → ${repris ? 'session reprise' : 'écran de connexion'}`);
  }

  // ---------- the schedule ----------

  private async preparer(): Promise<void> {
    const port = await portLibre();
    this.hote = new HoteSimule(this.dossier, port);
    this.hote.lancer();
    activer(this.ctxB);
    this.mB = await chargerModules();
    this.mB.base.base();
    await this.ouvrirPage();
    await this.activerPartage();
    for (const role of ['gestionnaire', 'operateur', 'gestionnaire', 'lecteur'] as const) await this.creerCompte(role);
    // Both installations may start from the sample records, loaded on each side on its own.
    if (this.rnd() < 0.3) {
      await this.page.m.exemples.chargerExemples(PROPRIETAIRE);
      activer(this.ctxB);
      await this.mB.exemples.chargerExemples(INSTALLATION_B);
      this.noter('exemples chargés des deux côtés');
    }
    for (let i = 0; i < 4; i++) await this.creerFicheProprietaire();
    await this.viderDemandes();
    for (const nom of ['tel1', 'tel2', 'tel3']) await this.nouveauTelephone(nom);
    await this.observer();
  }

  private async pas(): Promise<void> {
    const t = this.choisir(this.telephones)!;
    const x = this.rnd();
    if (x < 0.34) {
      if (!this.enSession(t)) await this.connecter(t, this.choisir(this.comptes)!);
      else await this.modifierDepuisTelephone(t);
    } else if (x < 0.41) await this.synchroniser(t);
    else if (x < 0.45) {
      t.enLigne = !t.enLigne;
      this.noter(`${t.nom} ${t.enLigne ? 'retrouve' : 'perd'} le Wi-Fi`);
    } else if (x < 0.465) {
      if (this.enSession(t)) {
        activer(t.ctx);
        t.session.terminer('Vous avez été déconnecté de l’équipe.', true);
        this.noter(`${t.nom} se déconnecte (${t.compte?.identifiant})`);
        t.compte = null;
      }
    } else if (x < 0.48) await this.connecter(t, this.choisir(this.comptes)!);
    else if (x < 0.505) await this.reglerConflitsTelephone(t);
    else if (x < 0.515) await this.rechargerTelephone(t);
    else if (x < 0.62) await this.cycleProprietaire();
    else if (x < 0.66) await this.ouvrirFormulaire();
    else if (x < 0.7) await this.enregistrerFormulaire();
    else if (x < 0.72) await this.creerFicheProprietaire();
    else if (x < 0.73) await this.supprimerFicheProprietaire();
    else if (x < 0.745) await this.revoquerOuRetablir();
    else if (x < 0.755) await this.revoquerAppareil();
    else if (x < 0.77) await this.redemarrerPartage();
    else if (x < 0.775) await this.periodeCalme();
    else if (x < 0.825) {
      this.planifierMort(this.rnd() < 0.4);
      await this.cycleProprietaire();
      this.page.reste = null;
    } else if (x < 0.835) {
      this.noter('processus hôte tué entre deux étapes');
      await this.hote.tuer();
      this.page.morte = true;
    } else if (x < 0.86) await this.editerB();
    else if (x < 0.875) await this.paquetVersProprietaire();
    else if (x < 0.885) await this.paquetVersB();
    else if (x < 0.9) await this.reglerConflitsB();
    else if (x < 0.925) await this.reglerConflitsProprietaire();
    else if (x < 0.975) {
      const ms = this.rnd() < 0.06 ? 310_000 : 1000 + this.hasard(90_000);
      await this.hote.avancerHorloge(ms);
      this.noter(`le temps passe : ${Math.round(ms / 1000)} s`);
    } else await this.viderDemandes();
    await this.apresEtapeProprietaire();
    // A restarted host serves nothing until the owner turns sharing on again.
    activer(this.ctxA);
    if (!this.page.m.relais.etatPartage().actif && this.rnd() < 0.5) {
      await this.activerPartage();
      await this.apresEtapeProprietaire();
    }
  }

  /** Everyone back online, every queue and conflict settled, until nothing moves. */
  private async apaiser(): Promise<void> {
    this.noter('--- apaisement ---');
    if (!this.hote.vivant) this.hote.lancer();
    activer(this.ctxA);
    if (!this.page.m.relais.etatPartage().actif) await this.activerPartage();
    for (const c of this.comptes) {
      if (!c.actif) {
        activer(this.ctxA);
        await this.page.m.comptes.definirActivation(c.id, true, PROPRIETAIRE.identifiant);
        c.actif = true;
      }
    }
    await this.viderDemandes();
    for (let tour = 0; tour < 3; tour++) {
      for (const t of this.telephones) {
        t.enLigne = true;
        const comptes = this.comptes.filter((c) => t.comptesUtilises.has(c.identifiant) || t.compte === c);
        for (const c of comptes) {
          if (t.compte !== c || !this.enSession(t)) {
            if (!(await this.connecter(t, c))) continue;
          }
          await this.synchroniser(t);
          await this.reglerConflitsTelephone(t);
          await this.synchroniser(t);
        }
        await this.cycleProprietaire();
        await this.apresEtapeProprietaire();
      }
      await this.reglerConflitsProprietaire();
      await this.cycleProprietaire();
      await this.apresEtapeProprietaire();
    }
    await this.cycleProprietaire();
    await this.cycleProprietaire();
    await this.apresEtapeProprietaire();
  }

  // ---------- what must hold at the end ----------

  private async verifierFin(): Promise<void> {
    activer(this.ctxA);
    const m = this.page.m;
    const chaine = await m.journal.verifierChaineJournal();
    if (!chaine.intact) this.violation('journal', `chaîne du propriétaire rompue à l'index ${chaine.anomalieIndex} sur ${chaine.total}`);
    activer(this.ctxB);
    const chaineB = await this.mB.journal.verifierChaineJournal();
    if (!chaineB.intact) this.violation('journal', `chaîne de l'installation B rompue à l'index ${chaineB.anomalieIndex}`);

    // Each accepted change, exactly once, under its sender's name.
    activer(this.ctxA);
    const entrees = await m.base.base().journal.toArray();
    const collaborateurs = new Set(this.comptes.map((c) => c.identifiant));
    const reel = new Map<string, number>();
    for (const e of entrees) {
      if (!collaborateurs.has(e.utilisateur)) continue;
      let cle: string | null = null;
      // A change laid over a copy older than the owner's own save is held as a conflict for the
      // owner to settle: it is accounted for, not lost.
      if (e.action === 'CONFLIT_WIFI' && e.details === 'suppression') cle = `delete ${e.utilisateur} ${e.cible.slice(0, e.cible.indexOf(':'))}`;
      else if (e.action === 'CREATION' || e.action === 'MODIFICATION' || e.action === 'CONFLIT_WIFI') cle = `upsert ${e.utilisateur} ${e.cible}`;
      else if (e.action === 'SUPPRESSION_GROUPEE') cle = `delete ${e.utilisateur} ${e.cible}`;
      if (cle) reel.set(cle, (reel.get(cle) ?? 0) + 1);
    }
    const attendu = new Map<string, number>();
    // One change is expected once however many times it was answered: a host killed after
    // storing a change but before answering leaves the phone only the "idempotent" answer of
    // its replay, and a change stored twice by the server must still be applied once.
    for (const op of this.ops.values()) {
      const r = op.reponses.find((x) => x.statut === 200);
      if (!r) continue;
      const cible = op.type === 'delete' ? op.cle.slice(0, op.cle.indexOf(':')) : op.cle;
      const cle = `${op.type} ${r.compte} ${cible}`;
      attendu.set(cle, (attendu.get(cle) ?? 0) + 1);
    }
    for (const cle of new Set([...attendu.keys(), ...reel.keys()])) {
      const a = attendu.get(cle) ?? 0;
      const r = reel.get(cle) ?? 0;
      if (a > r) this.violation('changement accepté perdu', `${cle} : ${a} accepté(s) (HTTP 200), ${r} appliqué(s) chez le propriétaire`);
      if (a < r) this.violation('changement appliqué en double', `${cle} : ${a} accepté(s), ${r} écriture(s) journalisée(s)`);
    }

    // Each accepted edit still shows in the owner's record, or was knowingly replaced or deleted after.
    const finales = new Map<string, string>();
    for (const t of TABLES) for (const f of await m.base.lireToutesFiches(t)) finales.set(`${t}:${f.id}`, jetonDe(f));
    for (const op of this.ops.values()) {
      const acceptee = op.reponses.find((r) => r.statut === 200);
      if (op.type !== 'upsert' || !acceptee || !op.jeton) continue;
      const finale = finales.get(op.cle);
      if (finale !== undefined && this.descendDe(finale || exempleDe(op.cle), op.jeton)) continue;
      if (this.supprimeDepuis(op.cle, acceptee.etape)) continue;
      this.violation(
        'changement accepté absent',
        `${op.cle} ${op.jeton} de ${op.premierCompte} (accepté à l'étape ${acceptee.etape}) : le propriétaire a ${finale ?? 'aucune fiche'}`,
      );
    }

    // A change queued offline reaches an end the person can see, or still waits.
    for (const op of this.ops.values()) {
      if (!op.horsLigneAuDepart) continue;
      if (op.reponses.some((r) => r.statut === 200 || r.statut === 409)) continue;
      if ((this.regleesSurTelephone.get(op.cle) ?? []).some((e) => e >= op.premiereEtape)) continue;
      let garde = false;
      for (const t of this.telephones) {
        const idb = t.ctx.idb ? await contenuIndexedDb(t.ctx.idb) : '';
        garde ||= t.ctx.local.contenu().includes(op.op) || t.ctx.session.contenu().includes(op.op) || idb.includes(op.op);
      }
      if (garde) continue;
      const dernier = op.reponses.at(-1);
      this.violation(
        'changement hors ligne abandonné sans message',
        `${op.type} ${op.cle} de ${op.premierCompte} : ${dernier ? `HTTP ${dernier.statut} dans la session de ${dernier.compte}` : 'jamais envoyé'}, plus dans aucune file ni liste`,
      );
    }

    // The server's copy and the owner's database say the same.
    const t = this.telephones.find((x) => this.enSession(x));
    if (t) {
      activer(t.ctx);
      await t.session.rafraichirSnapshot();
      const vue = t.session.lire().tables ?? {};
      for (const table of TABLES) {
        const serveur = new Map((vue[table] ?? []).map((f) => [f.id, `${jetonDe(f)}`]));
        const proprio = new Map([...finales].filter(([k]) => k.startsWith(`${table}:`)).map(([k, v]) => [k.slice(table.length + 1), v]));
        for (const [id, j] of proprio) if (serveur.get(id) !== j) this.violation('copie du serveur différente', `${table}:${id} propriétaire ${j}, serveur ${serveur.get(id) ?? 'absente'}`);
        for (const [id, j] of serveur) if (!proprio.has(id)) this.violation('copie du serveur différente', `${table}:${id} seulement sur le serveur (${j})`);
      }
    }
  }

  async executer(etapes: number): Promise<BilanSimulation> {
    try {
      await this.preparer();
      for (this.etape = 1; this.etape <= etapes; this.etape++) {
        const debut = Date.now();
        await this.pas();
        if (process.env.SIM_TRACE && Date.now() - debut > 150) this.noter(`(étape lente : ${Date.now() - debut} ms)`);
      }
      await this.apaiser();
      await this.verifierFin();
    } catch (e) {
      this.violation('exception', e instanceof Error ? `${e.message}\n${e.stack ?? ''}` : String(e));
    } finally {
      await this.hote?.fermer().catch(() => undefined);
      rmSync(this.dossier, { recursive: true, force: true });
    }
    return { graine: this.graine, etapes, violations: this.violations, trace: this.trace, stats: this.stats };
  }
}

export function executerScenario(graine: number, etapes: number): Promise<BilanSimulation> {
  return new Simulation(graine).executer(etapes);
}
