// The owner's side of Wi-Fi sharing while it runs: every 2 seconds, and at once after a local
// change, take the collaborators' changes from the server, apply them, and hand the server a
// fresh copy of the data. The copy is rebuilt only when something changed since the last one.
//
// The pull is in two steps: the server hands its changes over under a mark (`lot`) and keeps
// them; once they are all stored here (changes in `meta`, accounts, invitations) the mark is
// confirmed and only then does the server forget them. A crash in between loses nothing: the
// same changes come again and are not taken twice.
import {
  confirmerMutationsWifi,
  publierSnapshotWifi,
  tirerMutationsWifi,
  type EtatPartageWifi,
  type ReponsePublication,
  type ResultatTirage,
} from '../bridge/serveurWifi';
import { base, CLE_INVITATIONS } from '../core/base';
import { fusionnerInvitations, listeInvitationsLue } from './invitations';
import { appliquerMutationsRetenues, retenirMutationsTirees, type BilanApplication } from './mutationsTirees';
import { brancherRelaisPartage, definirEtatPartage, etatPartage } from './relaisPartage';
import { CopiePartagee } from './snapshotWifi';

export const INTERVALLE_CYCLE_MS = 2000;
/** Each cycle leaves a performance measure of this name (the most recent ones are kept). */
export const MESURE_CYCLE = 'mavelo-cycle-wifi';
const MESURES_GARDEES = 1000;

function mesurerCycle(debut: number, appliquees: number): void {
  try {
    if (performance.getEntriesByName(MESURE_CYCLE).length >= MESURES_GARDEES) performance.clearMeasures(MESURE_CYCLE);
    performance.measure(MESURE_CYCLE, { start: debut, detail: { appliquees } });
  } catch {
    // no timeline here: nothing is measured
  }
}

/** The account fields the server changes (first-access personalisation); nothing else is taken back. */
const CHAMPS_PERSONNALISATION = ['sel_hex', 'pin_hash_hex', 'mot_de_passe_hash_hex', 'premier_acces'] as const;

export interface DependancesCycle {
  tirer(): Promise<ResultatTirage>;
  /** The pull marked `lot` is stored here: the server may forget what it handed over. */
  confirmer(lot: number): Promise<unknown>;
  publier(snapshotJson: string): Promise<ReponsePublication>;
  construire(): Promise<string>;
  /** The next build reads everything again. */
  oublierCopie(): void;
  /** Writes the pulled changes to `meta`; true when they are all there. */
  retenir(mutations: readonly unknown[]): Promise<boolean>;
  /** Applies the changes waiting in `meta`. */
  appliquer(): Promise<BilanApplication>;
  /** A cheap mark that changes with every audited change of the data. */
  marqueDonnees(): Promise<string>;
}

export interface Ecouteurs {
  /** Collaborators' records were applied: the dashboard counters are refreshed. */
  surFichesAppliquees?(): void;
  /** Accounts or invitations were taken from the server. */
  surEquipeModifiee?(): void;
}

async function marqueJournal(): Promise<string> {
  const dernier = await base().journal.orderBy('horodatage').last();
  return dernier?.hash_courant ?? '';
}

const copie = new CopiePartagee();

export const dependancesHote: DependancesCycle = {
  tirer: tirerMutationsWifi,
  confirmer: confirmerMutationsWifi,
  publier: publierSnapshotWifi,
  construire: () => copie.construire(),
  oublierCopie: () => copie.oublier(),
  retenir: retenirMutationsTirees,
  appliquer: appliquerMutationsRetenues,
  marqueDonnees: marqueJournal,
};

/** Writes the personalised credentials of accounts known here; returns how many changed. */
export async function reprendreComptes(comptesMaj: readonly unknown[]): Promise<number> {
  const db = base();
  let n = 0;
  await db.transaction('rw', db.comptes, async () => {
    for (const c of comptesMaj) {
      if (c === null || typeof c !== 'object') continue;
      const maj = c as Record<string, unknown>;
      if (typeof maj.id !== 'string') continue;
      const stocke = await db.comptes.get(maj.id);
      if (!stocke) continue;
      const champs = Object.fromEntries(CHAMPS_PERSONNALISATION.filter((k) => k in maj).map((k) => [k, maj[k]]));
      if (CHAMPS_PERSONNALISATION.every((k) => !(k in champs) || stocke[k] === champs[k])) continue;
      await db.comptes.put({ ...stocke, ...champs });
      n++;
    }
  });
  return n;
}

/**
 * Merges the server's invitations into the stored list by code: one created here after the
 * server's list was taken is not lost (nor its code refused) when that list comes back.
 */
export async function reprendreInvitations(duServeur: readonly unknown[]): Promise<void> {
  const db = base();
  await db.transaction('rw', db.meta, async () => {
    const locales = listeInvitationsLue((await db.meta.get(CLE_INVITATIONS))?.valeur);
    await db.meta.put({ cle: CLE_INVITATIONS, valeur: fusionnerInvitations(locales, listeInvitationsLue(duServeur)) });
  });
}

export class CyclePartage {
  private enCours = false;
  private aPublier = true;
  private derniereMarque: string | null = null;
  private minuterie: ReturnType<typeof setInterval> | null = null;
  /** The cycle or hand-over running now (settled when none runs). */
  private courant: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly dep: DependancesCycle = dependancesHote,
    private readonly ecouteurs: Ecouteurs = {},
  ) {}

  /** The data changed here: the next cycle publishes a fresh copy. */
  signalerChangement(): void {
    this.aPublier = true;
    this.dep.oublierCopie();
  }

  /** One cycle; skipped (false) when one is already running. A failure ends it silently. */
  tirerEtAppliquer(publier = etatPartage().actif): Promise<boolean> {
    if (this.enCours) return Promise.resolve(false);
    this.enCours = true;
    const cycle = this.unCycle(publier);
    this.courant = cycle;
    return cycle;
  }

  /**
   * Waits for the cycle running now, then runs one more: whatever the server holds at the
   * time of the call (a collaborator's first-access credentials, say) is in the database
   * when this resolves.
   */
  async cycleApresEnCours(): Promise<void> {
    while (this.enCours) await this.courant.catch(() => undefined);
    if (!etatPartage().actif) return;
    // A cycle started meanwhile by the timer pulled after this call too: waiting for it is enough.
    if (!(await this.tirerEtAppliquer())) await this.courant.catch(() => undefined);
  }

  private async unCycle(publier: boolean): Promise<boolean> {
    const debut = performance.now();
    let appliquees = 0;
    try {
      const resultat = await this.dep.tirer();
      const mutations = Array.isArray(resultat.mutations) ? resultat.mutations : [];
      // Nothing is confirmed (nor applied) unless all of it is stored: the server hands the
      // same over again at the next cycle.
      if (!(await this.dep.retenir(mutations))) return true;
      let equipe = false;
      if (Array.isArray(resultat.comptes_maj) && resultat.comptes_maj.length > 0) {
        equipe = (await reprendreComptes(resultat.comptes_maj)) > 0;
      }
      if (Array.isArray(resultat.invitations_maj)) {
        await reprendreInvitations(resultat.invitations_maj);
        equipe = true;
      }
      const remis = mutations.length > 0 || Array.isArray(resultat.comptes_maj) || Array.isArray(resultat.invitations_maj);
      if (remis && Number.isSafeInteger(resultat.lot) && (resultat.lot as number) >= 0) {
        await this.dep.confirmer(resultat.lot as number);
      }
      const bilan = await this.dep.appliquer();
      appliquees = bilan.appliquees;
      if (bilan.appliquees > 0) this.ecouteurs.surFichesAppliquees?.();
      if (equipe) this.ecouteurs.surEquipeModifiee?.();
      const etat: EtatPartageWifi = { ...etatPartage() };
      if (Array.isArray(resultat.sessions)) etat.sessions = resultat.sessions;
      if (typeof resultat.revision === 'number') etat.revision = resultat.revision;
      definirEtatPartage(etat);
      if (publier) await this.publierSiChange();
      return true;
    } catch {
      return true;
    } finally {
      this.enCours = false;
      mesurerCycle(debut, appliquees);
    }
  }

  /** Rebuilds and hands over the copy when the data changed since the last one handed over. */
  private async publierSiChange(): Promise<void> {
    const marque = await this.dep.marqueDonnees();
    if (!this.aPublier && marque === this.derniereMarque) return;
    this.aPublier = false;
    try {
      await this.dep.publier(await this.dep.construire());
      this.derniereMarque = marque;
    } catch (e) {
      this.aPublier = true;
      throw e;
    }
  }

  /** Hands the copy over without pulling (a collaborator or invitation was created). */
  async pousserSnapshot(): Promise<void> {
    this.signalerChangement();
    if (this.enCours || !etatPartage().actif) return;
    this.enCours = true;
    const remise = this.publierSiChange().finally(() => {
      this.enCours = false;
    });
    this.courant = remise;
    await remise;
  }

  /** Starts the 2-second cycles and plugs into the screens' hooks. */
  demarrer(): void {
    brancherRelaisPartage({
      pousserSnapshot: () => this.pousserSnapshot(),
      lancerCycle: async () => {
        this.signalerChangement();
        if (etatPartage().actif) await this.tirerEtAppliquer();
      },
      prendreComptesDuServeur: () => this.cycleApresEnCours(),
    });
    if (this.minuterie !== null) return;
    this.minuterie = setInterval(() => {
      if (etatPartage().actif) void this.tirerEtAppliquer();
    }, INTERVALLE_CYCLE_MS);
  }

  arreter(): void {
    brancherRelaisPartage(null);
    if (this.minuterie !== null) clearInterval(this.minuterie);
    this.minuterie = null;
  }
}
