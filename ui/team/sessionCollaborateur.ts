// A collaborator's session in a browser attached to the owner's device: the token, the
// account, the owner's tables as last pulled with the account's offline queue laid over them,
// the changes sent one by one, the replay of the queue, and the end of the session. Everything
// it keeps lives in session storage and IndexedDB; `fetch` is injected, so a test drives it
// without a browser.
import { nouvelUuid } from '../core/aleatoire';
import { CATALOGUE } from '../core/catalogue';
import { ajouterConflits, conflitsEnAttente, memeConflit, remplacerConflit, viderConflits, type Conflit } from '../core/conflitsEnAttente';
import { fermerToutAuVerrou } from '../core/fermetureAuVerrou';
import type { Fiche } from '../core/fiche';
import type { Mutation, OptionsEnvoi, ReponseMutation } from '../core/mutations';
import { effacerCle, ecrireCle, lireCle } from '../core/stockage';
import { structureAvecDefauts, structureParDefaut, type Structure } from '../core/structure';
import type { Compte } from '../security/compte';
import { API_WIFI, corpsAccepte, erreurDe, requeteWifi, type Corps, type Reponse } from './clientWifi';
import {
  auteurDe,
  fileHorsLigne,
  poserFileSurTables,
  type EntreeFile,
  type FileHorsLigne,
  type MutationWifi,
  type TablesVue,
} from './fileHorsLigne';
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
  /** The signed-in account's changes waiting to be sent. */
  enAttente: number;
  /** The signed-in account's changes the owner's device refused for good, with their reasons. */
  refusees: EntreeFile[];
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
  /** The owner's device answered but may accept later (busy, overloaded): try again. */
  | { genre: 'passager'; erreur: string }
  | { genre: 'session'; erreur: string }
  | { genre: 'refusRole'; erreur: string }
  | { genre: 'conflit'; courant: Fiche | null; erreur: string }
  | { genre: 'refuse'; erreur: string };

const estPassager = (statut: number): boolean => statut === 408 || statut === 429 || statut >= 500;

function issueEnvoi(r: Reponse): IssueEnvoi {
  if (r.genre === 'reseau' || r.genre === 'inchange') return { genre: 'horsLigne' };
  const erreur = erreurDe(r);
  if (r.genre === 'refus') {
    if (r.statut === 401) return { genre: 'session', erreur };
    if (r.statut === 403) return { genre: 'refusRole', erreur };
    if (r.statut === 409) return { genre: 'conflit', courant: estObjet(r.corps.current) ? (r.corps.current as Fiche) : null, erreur };
    if (estPassager(r.statut)) return { genre: 'passager', erreur };
    return { genre: 'refuse', erreur };
  }
  const corps = corpsAccepte(r);
  return corps ? { genre: 'accepte', corps } : { genre: 'refuse', erreur };
}

/**
 * The conflict a change met. The local side carries the change's own op_uuid, by which settling
 * finds the stored change again; a deletion stands as the version it was made on.
 */
function conflitWifi(m: MutationWifi, courant: Fiche | null): Conflit | null {
  if (!courant) return null;
  if (m.type === 'upsert')
    return { table: m.table, id: m.record.id, local: { ...m.record, op_uuid: m.op_uuid }, distant: courant, source: 'wifi' };
  const local = { id: m.id, version_enregistrement: m.base_version ?? 0, op_uuid: m.op_uuid } as Fiche;
  return { table: m.table, id: m.id, local, distant: courant, source: 'wifi', suppression: true };
}

const conflitDeEntree = (e: EntreeFile): Conflit | null => (e.conflit ? conflitWifi(e.mutation, e.conflit.courant) : null);

/** The change made on the version the other side holds now: what keeping one's own version sends. */
function surVersion(conflit: Conflit, revisionVue: number): MutationWifi {
  const base = {
    op_uuid: nouvelUuid(),
    table: conflit.table,
    base_version: Number(conflit.distant.version_enregistrement) || 0,
    ...(typeof conflit.distant.op_uuid === 'string' && conflit.distant.op_uuid !== '' ? { base_op_uuid: conflit.distant.op_uuid } : {}),
    cree_le: new Date().toISOString(),
    revision_vue: revisionVue,
  };
  return conflit.suppression ? { ...base, type: 'delete', id: conflit.id } : { ...base, type: 'upsert', record: conflit.local };
}

export function etatInitial(): EtatCollaborateur {
  return {
    token: null,
    compte: null,
    structure: structureParDefaut(),
    tables: null,
    enLigne: true,
    enAttente: 0,
    refusees: [],
    messageFin: '',
  };
}

/** The status a refused answer carried, for the refused list. */
const statutDe = (r: Reponse): number => (r.genre === 'refus' ? r.statut : 200);

export class SessionCollaborateur {
  private etat: EtatCollaborateur = etatInitial();
  private tablesServeur: Record<string, Fiche[]> = {};
  private marqueVue = '';
  /**
   * The revision of the last copy pulled: every change made here says it, so that the owner's
   * device can tell a change sent again long after from one it may have forgotten applying.
   */
  private revisionVue = 0;
  /** The entity tag of the copy behind `tablesServeur`; empty when none is held. */
  private etag = '';
  /** The signed-in account's waiting changes, as last read from the queue. */
  private fileCourante: MutationWifi[] = [];
  private readonly abonnes = new Set<() => void>();
  private rejeuEnCours = false;
  private minuterie: ReturnType<typeof setInterval> | null = null;

  constructor(
    private readonly requete: typeof fetch = (...a) => fetch(...a),
    private readonly file: FileHorsLigne = fileHorsLigne(),
  ) {}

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

  private appel(chemin: string, corps?: unknown, token = this.etat.token ?? undefined, siDifferent = ''): Promise<Reponse> {
    return requeteWifi(chemin, { corps, token, requete: this.requete, siDifferent });
  }

  /** The queue's author for the signed-in account, or null. */
  private auteur(): string | null {
    return this.etat.token && this.etat.compte ? auteurDe(this.etat.compte.identifiant) : null;
  }

  private vue(): Partial<EtatCollaborateur> {
    return { tables: poserFileSurTables(this.tablesServeur, this.fileCourante), enAttente: this.fileCourante.length };
  }

  /** Reads the account's queue and refused list again and lays the queue over the last pulled tables. */
  private async relireFile(): Promise<void> {
    const auteur = this.auteur();
    if (!auteur) return;
    try {
      const [attente, refusees, enConflit] = await Promise.all([
        this.file.enAttente(auteur),
        this.file.refusees(auteur),
        this.file.enConflit(auteur),
      ]);
      if (this.auteur() !== auteur) return;
      this.leverConflits(enConflit);
      this.fileCourante = attente.map((e) => e.mutation);
      // Before the first pull with nothing queued, the view stays "not loaded yet".
      const vue = this.etat.tables === null && this.fileCourante.length === 0 ? { enAttente: 0 } : this.vue();
      this.publier({ refusees, ...vue });
    } catch {
      // an unreadable queue leaves the view as it was
    }
  }

  /** Lists the stored conflicts the dialog does not hold (after a reload, a postponement or a new session). */
  private leverConflits(entrees: readonly EntreeFile[]): void {
    const listes = conflitsEnAttente();
    const manquants = entrees.map(conflitDeEntree).filter((c): c is Conflit => c !== null && !listes.some((x) => memeConflit(x, c)));
    ajouterConflits(manquants);
  }

  /**
   * Keeps a conflict until the person settles it: stored with the change in the queue, then
   * listed. Storage out of reach: listed all the same, for this page's life.
   */
  private async garderConflit(auteur: string, m: MutationWifi, courant: Fiche, conflit: Conflit): Promise<void> {
    try {
      await this.file.ajouterEnConflit(auteur, m, { courant, le: new Date().toISOString() });
    } catch {
      // listed below all the same
    }
    ajouterConflits([conflit]);
  }

  private prendreSnapshot(corps: Corps, etag: string): void {
    const modif: Partial<EtatCollaborateur> = { enLigne: true };
    if (estObjet(corps.structure)) modif.structure = structureAvecDefauts(corps.structure);
    const compte = compteDistant(corps.compte);
    if (compte) modif.compte = compte;
    // The same revision with the same queue shows the same records: the view (and the lists
    // built on it) is kept rather than rebuilt.
    if (typeof corps.revision === 'number' && Number.isSafeInteger(corps.revision) && corps.revision > this.revisionVue)
      this.revisionVue = corps.revision;
    const marque = `${String(corps.revision)}|${this.fileCourante.map((m) => m.op_uuid).join(',')}`;
    if (estObjet(corps.tables) && (typeof corps.revision !== 'number' || marque !== this.marqueVue)) {
      this.tablesServeur = tablesModules(corps.tables);
      this.marqueVue = marque;
      Object.assign(modif, this.vue());
    }
    this.etag = estObjet(corps.tables) ? etag : '';
    this.publier(modif);
  }

  /** After a sign-in: keeps the token at once, reads the account's queue, then pulls the owner's data. */
  async ouvrir(token: string, compte: Compte, structure: unknown): Promise<void> {
    ecrireCle('session', CLE_TOKEN_WIFI, token);
    this.fileCourante = [];
    this.publier({ token, compte, structure: structureAvecDefauts(structure), messageFin: '', enLigne: true, enAttente: 0, refusees: [] });
    await this.relireFile();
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
      this.prendreSnapshot(corps, r.genre === 'ok' ? (r.etag ?? '') : '');
      await this.relireFile();
      return true;
    }
    effacerCle('session', CLE_TOKEN_WIFI);
    this.publier({ messageFin: erreurDe(r) });
    return false;
  }

  /**
   * Pulls the owner's data. The copy held is named by its entity tag: an unchanged copy comes
   * back as 304 without its content, while the session is still checked at every request.
   * An answer arriving after the session ended is ignored.
   */
  async rafraichirSnapshot(): Promise<void> {
    const token = this.etat.token;
    if (!token) return;
    const r = await this.appel(API_WIFI.snapshot, undefined, token, this.etag);
    if (this.etat.token !== token) return;
    if (estFinDeSession(r)) {
      this.terminer(erreurDe(r) || T.sessionFinieChargement);
      return;
    }
    if (r.genre === 'inchange') {
      if (!this.etat.enLigne) this.publier({ enLigne: true });
      return;
    }
    const corps = corpsAccepte(r);
    if (!corps) this.publier({ enLigne: false });
    else this.prendreSnapshot(corps, r.genre === 'ok' ? (r.etag ?? '') : '');
  }

  private envoyer(m: MutationWifi, force: boolean, token: string): Promise<Reponse> {
    return this.appel(API_WIFI.mutation, { ...m, force }, token);
  }

  /** The module screen's way to the owner's device, for every save and single delete. */
  readonly envoyerMutation = async (mutation: Mutation, options?: OptionsEnvoi): Promise<ReponseMutation> => {
    const token = this.etat.token;
    const auteur = this.auteur();
    if (!token || !auteur) return { ok: false, message: T.sessionNonActive };
    const cree_le = new Date().toISOString();
    const m: MutationWifi =
      mutation.type === 'upsert'
        ? {
            op_uuid: mutation.record.op_uuid,
            type: 'upsert',
            table: mutation.table,
            record: mutation.record,
            ...(mutation.base_version > 0 ? { base_version: mutation.base_version } : {}),
            ...(mutation.base_version > 0 && mutation.base_op_uuid ? { base_op_uuid: mutation.base_op_uuid } : {}),
            cree_le,
            revision_vue: this.revisionVue,
          }
        : {
            op_uuid: nouvelUuid(),
            type: 'delete',
            table: mutation.table,
            id: mutation.id,
            ...(mutation.base_version !== undefined && mutation.base_version > 0 ? { base_version: mutation.base_version } : {}),
            ...(mutation.base_version !== undefined && mutation.base_version > 0 && mutation.base_op_uuid
              ? { base_op_uuid: mutation.base_op_uuid }
              : {}),
            cree_le,
            revision_vue: this.revisionVue,
          };
    if (await this.fileOccupee(auteur)) return this.envoyerApresFile(auteur, m);
    const issue = issueEnvoi(await this.envoyer(m, false, token));
    if (this.etat.token !== token) return { ok: false, message: T.sessionNonActive };
    switch (issue.genre) {
      case 'session':
        this.terminer(issue.erreur || T.sessionFinieEnvoi);
        return { ok: false, message: issue.erreur || T.sessionFinieEnvoi };
      case 'horsLigne':
      case 'passager': {
        try {
          await this.file.enfiler(auteur, m);
        } catch {
          return { ok: false, message: T.fileIndisponible };
        }
        if (issue.genre === 'horsLigne') this.publier({ enLigne: false });
        await this.relireFile();
        return { ok: true, horsLigne: true, message: T.horsLigneEnvoi, record: m.type === 'upsert' ? m.record : null };
      }
      case 'conflit': {
        const conflit = conflitWifi(m, issue.courant);
        if (!conflit || !issue.courant) return { ok: false, message: issue.erreur || T.refusEnvoi };
        await this.garderConflit(auteur, m, issue.courant, conflit);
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

  /** The account's queue holds changes (or cannot be read): a new change must not overtake them. */
  private async fileOccupee(auteur: string): Promise<boolean> {
    if (this.rejeuEnCours) return true;
    try {
      return (await this.file.enAttente(auteur)).length > 0;
    } catch {
      return this.fileCourante.length > 0;
    }
  }

  /**
   * A change made while earlier ones of the account still wait: it joins the end of the queue
   * and goes with them, in order, so that it never reaches the owner's device before a change
   * it was built on.
   */
  private async envoyerApresFile(auteur: string, m: MutationWifi): Promise<ReponseMutation> {
    try {
      await this.file.enfiler(auteur, m);
    } catch {
      return { ok: false, message: T.fileIndisponible };
    }
    await this.rejouerFileHorsLigne();
    await this.relireFile();
    const record = m.type === 'upsert' ? m.record : null;
    // The change went with the others: the person is told what became of it, not that it was saved.
    let conflit: EntreeFile | undefined;
    let refus: EntreeFile | undefined;
    try {
      const [attente, conflits, refusees] = await Promise.all([
        this.file.enAttente(auteur),
        this.file.enConflit(auteur),
        this.file.refusees(auteur),
      ]);
      if (attente.some((e) => e.mutation.op_uuid === m.op_uuid)) return { ok: true, horsLigne: true, message: T.horsLigneEnvoi, record };
      conflit = conflits.find((e) => e.mutation.op_uuid === m.op_uuid);
      refus = refusees.find((e) => e.mutation.op_uuid === m.op_uuid);
    } catch {
      return { ok: true, horsLigne: true, message: T.horsLigneEnvoi, record };
    }
    if (conflit) return { ok: false, conflit: true, message: T.conflitEnvoi };
    if (refus) return { ok: false, message: refus.refus?.motif || T.refusEnvoi };
    return { ok: true, record };
  }

  /**
   * Sends the signed-in account's waiting changes in order; other accounts' changes are never
   * sent here. Offline or a busy owner's device: this change and every later one stay queued.
   * Session over: the queue stays as it was. Accepted: the change leaves the queue. A version
   * conflict stays stored with the change until the person settles it, and is listed at once
   * (again at the author's next session when this one ends first). Any other refusal is lasting:
   * the change moves to the refused list with the reason the owner's device gave.
   */
  async rejouerFileHorsLigne(): Promise<void> {
    const token = this.etat.token;
    const auteur = this.auteur();
    if (!token || !auteur || this.rejeuEnCours) return;
    this.rejeuEnCours = true;
    try {
      const file = await this.file.enAttente(auteur);
      if (file.length === 0) return;
      let arret: 'horsLigne' | 'passager' | null = null;
      for (const e of file) {
        const r = await this.envoyer(e.mutation, false, token);
        const issue = issueEnvoi(r);
        if (this.etat.token !== token) return;
        if (issue.genre === 'session') {
          this.terminer(issue.erreur || T.sessionFinieRejeu);
          return;
        }
        if (issue.genre === 'horsLigne' || issue.genre === 'passager') {
          arret = issue.genre;
          break;
        }
        const conflit = issue.genre === 'conflit' ? conflitWifi(e.mutation, issue.courant) : null;
        if (issue.genre === 'accepte') await this.file.retirer([e.seq!]);
        else if (conflit && issue.genre === 'conflit' && issue.courant) {
          await this.file.marquerEnConflit(e.seq!, { courant: issue.courant, le: new Date().toISOString() });
          ajouterConflits([conflit]);
        } else {
          const motif = issue.erreur || (issue.genre === 'refusRole' ? T.refusRole : T.refusEnvoi);
          await this.file.marquerRefusee(e.seq!, { statut: statutDe(r), motif, le: new Date().toISOString() });
        }
      }
      await this.relireFile();
      if (arret === 'horsLigne') this.publier({ enLigne: false });
      else if (arret === null) await this.rafraichirSnapshot();
    } catch {
      // the queue could not be read or written: everything not yet settled stays for the next run
    } finally {
      this.rejeuEnCours = false;
    }
  }

  /** The periodic work and the banner's button: replay when something waits, else pull. */
  async synchroniser(): Promise<void> {
    const auteur = this.auteur();
    let attente = this.fileCourante.length;
    if (auteur) {
      try {
        // Another tab of the same account may have queued meanwhile.
        attente = (await this.file.enAttente(auteur)).length;
      } catch {
        // keep the count last read
      }
    }
    if (attente > 0) await this.rejouerFileHorsLigne();
    else await this.rafraichirSnapshot();
  }

  /** The user read a refused change and takes it off the list. */
  async oublierRefusee(seq: number): Promise<void> {
    if (!this.auteur() || !this.etat.refusees.some((e) => e.seq === seq)) return;
    await this.file.retirer([seq]);
    await this.relireFile();
  }

  /**
   * The collaborator settled a Wi-Fi conflict. Keeping the local version sends it on the version
   * the dialog showed: when the owner's record moved again since, the owner's device answers
   * with another conflict, which takes this one's place, rather than the local version being
   * written over a version nobody compared. Either way the record's queued changes leave the
   * queue and the owner's data is pulled again. A send that finds the owner's device out of
   * reach is queued rather than lost. The conflict's stored change leaves only now.
   */
  async reglerConflit(conflit: Conflit, choix: ChoixConflitWifi): Promise<void> {
    const token = this.etat.token;
    const auteur = this.auteur();
    if (!token || !auteur) return;
    let renvoi: MutationWifi | null = null;
    if (choix === 'local') {
      const m = surVersion(conflit, this.revisionVue);
      const issue = issueEnvoi(await this.envoyer(m, false, token));
      if (this.etat.token !== token) return;
      if (issue.genre === 'horsLigne' || issue.genre === 'passager') renvoi = m;
      if (issue.genre === 'session') {
        this.terminer(issue.erreur || T.sessionFinieEnvoi);
        return;
      }
      const autre = issue.genre === 'conflit' ? conflitWifi(m, issue.courant) : null;
      if (autre && issue.genre === 'conflit' && issue.courant) {
        await this.file.ajouterEnConflit(auteur, m, { courant: issue.courant, le: new Date().toISOString() });
        if (conflitsEnAttente().includes(conflit)) remplacerConflit(conflit, autre);
        else ajouterConflits([autre]);
      }
    }
    if (typeof conflit.local.op_uuid === 'string') await this.file.retirerConflit(auteur, conflit.local.op_uuid);
    await this.file.retirerPourFiche(auteur, conflit.table, conflit.id);
    if (renvoi) await this.file.enfiler(auteur, renvoi);
    await this.relireFile();
    await this.rafraichirSnapshot();
  }

  /**
   * Ends the session: the token, the account and the tables are forgotten, every open view closes.
   * The account's conflicts leave the dialog but stay stored, for its next session.
   */
  terminer(message: string, prevenirServeur = false): void {
    const token = this.etat.token;
    effacerCle('session', CLE_TOKEN_WIFI);
    if (prevenirServeur && token) void this.appel(API_WIFI.deconnexion, {}, token);
    this.arreterSynchro();
    fermerToutAuVerrou();
    viderConflits();
    this.tablesServeur = {};
    this.marqueVue = '';
    this.revisionVue = 0;
    this.etag = '';
    this.fileCourante = [];
    this.publier({ token: null, compte: null, tables: null, messageFin: message, enAttente: 0, refusees: [] });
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
