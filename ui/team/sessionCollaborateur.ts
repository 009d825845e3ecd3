// A collaborator's session in a browser attached to the owner's device: the token, the
// account, the owner's tables as last pulled with the offline queue laid over them, the
// changes sent one by one, the replay of the queue, and the end of the session.
import { nouvelUuid } from '../core/aleatoire';
import { CATALOGUE } from '../core/catalogue';
import { ajouterConflits, viderConflits, type Conflit } from '../core/conflitsEnAttente';
import { fermerToutAuVerrou } from '../core/fermetureAuVerrou';
import type { Fiche } from '../core/fiche';
import type { Mutation, OptionsEnvoi, ReponseMutation } from '../core/mutations';
import { effacerCle, ecrireCle, lireCle } from '../core/stockage';
import { structureAvecDefauts, structureParDefaut, type Structure } from '../core/structure';
import type { Compte } from '../security/compte';
import { API_WIFI, corpsAccepte, erreurDe, requeteWifi, type Corps, type Reponse } from './clientWifi';
import { ecrireFile, enfiler, lireFile, poserFileSurTables, retirerPourFiche, type MutationWifi, type TablesVue } from './fileHorsLigne';
import { TEXTES_COLLABORATEUR as T } from './textesCollaborateur';

export const CLE_TOKEN_WIFI = 'mavelo-wifi-secondary-token';
export const INTERVALLE_SYNCHRO_MS = 4000;

export interface EtatCollaborateur {
  token: string | null;
  compte: Compte | null;
  structure: Structure;
  /** The owner's tables with the queue laid over them; null before the first pull. */
  tables: TablesVue | null;
  enLigne: boolean;
  enAttente: number;
  /** The message that ended the last session, shown on the join screen. */
  messageFin: string;
}

export type ChoixConflitWifi = 'local' | 'distant';

const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The account the server sent, shaped as the shell expects it. */
export function compteDistant(v: unknown): Compte | null {
  if (!estObjet(v) || texte(v.identifiant) === '') return null;
  return {
    id: texte(v.id) || texte(v.identifiant),
    identifiant: texte(v.identifiant),
    nom_affiche: texte(v.nom_affiche) || texte(v.nom_complet) || texte(v.identifiant),
    nom_complet: texte(v.nom_complet) || texte(v.identifiant),
    role: texte(v.role) || 'lecteur',
    sel_hex: '',
    pin_hash_hex: '',
    actif: true,
    cree_le: texte(v.cree_le),
  };
}

function tablesModules(v: unknown): Record<string, Fiche[]> {
  const tables: Record<string, Fiche[]> = {};
  if (!estObjet(v)) return tables;
  for (const m of CATALOGUE) {
    const t = v[m.table];
    tables[m.table] = Array.isArray(t) ? (t.filter((f) => estObjet(f) && typeof f.id === 'string') as Fiche[]) : [];
  }
  return tables;
}

const estFinDeSession = (r: Reponse): boolean => r.genre === 'refus' && (r.statut === 401 || r.statut === 403);

/** How a change request ended, as the replay and the send both read it. */
type IssueEnvoi =
  | { genre: 'accepte'; corps: Corps }
  | { genre: 'horsLigne' }
  | { genre: 'session'; erreur: string }
  | { genre: 'refusRole'; erreur: string }
  | { genre: 'conflit'; courant: Fiche | null; erreur: string }
  | { genre: 'refuse'; erreur: string };

function issueEnvoi(r: Reponse): IssueEnvoi {
  if (r.genre === 'reseau') return { genre: 'horsLigne' };
  const erreur = erreurDe(r);
  if (r.genre === 'refus') {
    if (r.statut === 401) return { genre: 'session', erreur };
    if (r.statut === 403) return { genre: 'refusRole', erreur };
    if (r.statut === 409) return { genre: 'conflit', courant: estObjet(r.corps.current) ? (r.corps.current as Fiche) : null, erreur };
    return { genre: 'refuse', erreur };
  }
  const corps = corpsAccepte(r);
  return corps ? { genre: 'accepte', corps } : { genre: 'refuse', erreur };
}

function conflitWifi(m: MutationWifi, courant: Fiche | null): Conflit | null {
  if (m.type !== 'upsert' || !courant) return null;
  return { table: m.table, id: m.record.id, local: m.record, distant: courant, source: 'wifi' };
}

export function etatInitial(): EtatCollaborateur {
  return { token: null, compte: null, structure: structureParDefaut(), tables: null, enLigne: true, enAttente: lireFile().length, messageFin: '' };
}

export class SessionCollaborateur {
  private etat: EtatCollaborateur = etatInitial();
  private tablesServeur: Record<string, Fiche[]> = {};
  private marqueVue = '';
  private readonly abonnes = new Set<() => void>();
  private rejeuEnCours = false;
  private minuterie: ReturnType<typeof setInterval> | null = null;

  constructor(private readonly requete: typeof fetch = (...a) => fetch(...a)) {}

  lire(): EtatCollaborateur {
    return this.etat;
  }

  abonner(f: () => void): () => void {
    this.abonnes.add(f);
    return () => {
      this.abonnes.delete(f);
    };
  }

  private publier(modif: Partial<EtatCollaborateur>): void {
    this.etat = { ...this.etat, ...modif };
    for (const f of [...this.abonnes]) f();
  }

  private appel(chemin: string, corps?: unknown, token = this.etat.token ?? undefined): Promise<Reponse> {
    return requeteWifi(chemin, { corps, token, requete: this.requete });
  }

  private vue(file = lireFile()): Partial<EtatCollaborateur> {
    return { tables: poserFileSurTables(this.tablesServeur, file), enAttente: file.length };
  }

  private prendreSnapshot(corps: Corps): void {
    const modif: Partial<EtatCollaborateur> = { enLigne: true };
    if (estObjet(corps.structure)) modif.structure = structureAvecDefauts(corps.structure);
    const compte = compteDistant(corps.compte);
    if (compte) modif.compte = compte;
    // The same revision with the same queue shows the same records: the view (and the lists
    // built on it) is kept rather than rebuilt every few seconds.
    const file = lireFile();
    const marque = `${String(corps.revision)}|${file.map((m) => m.op_uuid).join(',')}`;
    if (estObjet(corps.tables) && (typeof corps.revision !== 'number' || marque !== this.marqueVue)) {
      this.tablesServeur = tablesModules(corps.tables);
      this.marqueVue = marque;
      Object.assign(modif, this.vue(file));
    }
    this.publier(modif);
  }

  /** After a sign-in: keeps the token at once, then pulls the owner's data. */
  async ouvrir(token: string, compte: Compte, structure: unknown): Promise<void> {
    ecrireCle('session', CLE_TOKEN_WIFI, token);
    this.publier({ token, compte, structure: structureAvecDefauts(structure), messageFin: '', enLigne: true });
    await this.rafraichirSnapshot();
  }

  /** At start-up with a stored token: the session resumes when the server still knows it. */
  async reprendre(): Promise<boolean> {
    const token = lireCle('session', CLE_TOKEN_WIFI);
    if (!token) return false;
    const r = await this.appel(API_WIFI.snapshot, undefined, token);
    const corps = corpsAccepte(r);
    if (corps && compteDistant(corps.compte)) {
      this.publier({ token });
      this.prendreSnapshot(corps);
      return true;
    }
    effacerCle('session', CLE_TOKEN_WIFI);
    this.publier({ messageFin: erreurDe(r) });
    return false;
  }

  /** Pulls the owner's data; an answer arriving after the session ended is ignored. */
  async rafraichirSnapshot(): Promise<void> {
    const token = this.etat.token;
    if (!token) return;
    const r = await this.appel(API_WIFI.snapshot, undefined, token);
    if (this.etat.token !== token) return;
    if (estFinDeSession(r)) {
      this.terminer(erreurDe(r) || T.sessionFinieChargement);
      return;
    }
    const corps = corpsAccepte(r);
    if (!corps) this.publier({ enLigne: false });
    else this.prendreSnapshot(corps);
  }

  private envoyer(m: MutationWifi, force: boolean, token: string): Promise<Reponse> {
    return this.appel(API_WIFI.mutation, { ...m, force }, token);
  }

  /** The module screen's way to the owner's device, for every save and single delete. */
  readonly envoyerMutation = async (mutation: Mutation, options?: OptionsEnvoi): Promise<ReponseMutation> => {
    const token = this.etat.token;
    if (!token) return { ok: false, message: T.sessionNonActive };
    const cree_le = new Date().toISOString();
    const m: MutationWifi =
      mutation.type === 'upsert'
        ? {
            op_uuid: mutation.record.op_uuid,
            type: 'upsert',
            table: mutation.table,
            record: mutation.record,
            ...(mutation.base_version > 0 ? { base_version: mutation.base_version } : {}),
            cree_le,
          }
        : { op_uuid: nouvelUuid(), type: 'delete', table: mutation.table, id: mutation.id, cree_le };
    const issue = issueEnvoi(await this.envoyer(m, false, token));
    if (this.etat.token !== token) return { ok: false, message: T.sessionNonActive };
    switch (issue.genre) {
      case 'session':
        this.terminer(issue.erreur || T.sessionFinieEnvoi);
        return { ok: false, message: issue.erreur || T.sessionFinieEnvoi };
      case 'horsLigne': {
        const file = enfiler(lireFile(), m);
        ecrireFile(file);
        this.publier({ enLigne: false, ...this.vue(file) });
        return { ok: true, horsLigne: true, message: T.horsLigneEnvoi, record: m.type === 'upsert' ? m.record : null };
      }
      case 'conflit': {
        const conflit = conflitWifi(m, issue.courant);
        if (!conflit) return { ok: false, message: issue.erreur || T.refusEnvoi };
        ajouterConflits([conflit]);
        return { ok: false, conflit: true, message: T.conflitEnvoi };
      }
      case 'accepte': {
        this.publier({ enLigne: true });
        if (!options?.differerRafraichissement) await this.rafraichirSnapshot();
        const record = estObjet(issue.corps.record) ? (issue.corps.record as Fiche) : m.type === 'upsert' ? m.record : null;
        return { ok: true, record };
      }
      case 'refusRole':
        return { ok: false, message: issue.erreur || T.refusRole };
      default:
        return { ok: false, message: issue.erreur || T.refusEnvoi };
    }
  };

  /**
   * Sends the queued changes in order. Offline: this change and every later one stay queued.
   * Session over: the queue stays as it was. Any other answer takes the change out of the queue;
   * a version conflict goes to the pending conflicts.
   */
  async rejouerFileHorsLigne(): Promise<void> {
    const token = this.etat.token;
    if (!token || this.rejeuEnCours) return;
    const file = lireFile();
    if (file.length === 0) return;
    this.rejeuEnCours = true;
    try {
      const partis = new Set<string>();
      const conflits: Conflit[] = [];
      let horsLigne = false;
      for (const m of file) {
        const issue = issueEnvoi(await this.envoyer(m, false, token));
        if (this.etat.token !== token) return;
        if (issue.genre === 'session') {
          this.terminer(issue.erreur || T.sessionFinieRejeu);
          return;
        }
        if (issue.genre === 'horsLigne') {
          horsLigne = true;
          break;
        }
        if (issue.genre === 'conflit') {
          const c = conflitWifi(m, issue.courant);
          if (c) conflits.push(c);
        }
        partis.add(JSON.stringify(m));
      }
      // Changes queued meanwhile by the module screen stay after the ones replayed.
      const reste = lireFile().filter((m) => !partis.has(JSON.stringify(m)));
      ecrireFile(reste);
      ajouterConflits(conflits);
      if (horsLigne) this.publier({ enLigne: false, ...this.vue(reste) });
      else await this.rafraichirSnapshot();
    } finally {
      this.rejeuEnCours = false;
    }
  }

  /** The periodic work and the banner's button: replay when something waits, else pull. */
  async synchroniser(): Promise<void> {
    if (lireFile().length > 0) await this.rejouerFileHorsLigne();
    else await this.rafraichirSnapshot();
  }

  /**
   * The collaborator settled a Wi-Fi conflict. Keeping the local version sends it with `force`;
   * either way the record's queued changes leave the queue and the owner's data is pulled again.
   * A forced send that finds the owner's device out of reach is queued rather than lost.
   */
  async reglerConflit(conflit: Conflit, choix: ChoixConflitWifi): Promise<void> {
    const token = this.etat.token;
    if (!token) return;
    let renvoi: MutationWifi | null = null;
    if (choix === 'local') {
      const m: MutationWifi = {
        op_uuid: nouvelUuid(),
        type: 'upsert',
        table: conflit.table,
        record: conflit.local,
        base_version: Number(conflit.distant.version_enregistrement) || 0,
        cree_le: new Date().toISOString(),
      };
      if ((await this.envoyer(m, true, token)).genre === 'reseau') renvoi = m;
    }
    let file = retirerPourFiche(lireFile(), conflit.table, conflit.id);
    if (renvoi) file = enfiler(file, renvoi);
    ecrireFile(file);
    this.publier(this.vue(file));
    await this.rafraichirSnapshot();
  }

  /** Ends the session: the token, the account and the tables are forgotten, every open view closes. */
  terminer(message: string, prevenirServeur = false): void {
    const token = this.etat.token;
    effacerCle('session', CLE_TOKEN_WIFI);
    if (prevenirServeur && token) void this.appel(API_WIFI.deconnexion, {}, token);
    this.arreterSynchro();
    fermerToutAuVerrou();
    viderConflits();
    this.tablesServeur = {};
    this.marqueVue = '';
    this.publier({ token: null, compte: null, tables: null, messageFin: message, enAttente: lireFile().length });
  }

  /** The 4-second replay-or-pull while the session is open. */
  demarrerSynchro(): void {
    if (this.minuterie !== null) return;
    this.minuterie = setInterval(() => {
      if (this.etat.token && this.etat.compte) void this.synchroniser();
    }, INTERVALLE_SYNCHRO_MS);
  }

  arreterSynchro(): void {
    if (this.minuterie !== null) clearInterval(this.minuterie);
    this.minuterie = null;
  }
}
