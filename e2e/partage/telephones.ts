// The phones: each its own browser storage and modules, on or off the Wi-Fi, signed in as one
// of the team's accounts. Every request goes through `requetePour`, which records each change
// a phone sends and every answer it gets, for the invariants to account for.
import type { SessionCollaborateur } from '../../ui/team/sessionCollaborateur';
import { activer, Contexte, nouvelleBaseMemoire } from './contexte';
import {
  cleBaseSuppression,
  estObjet,
  jetonDe,
  ordonnees,
  suppression,
  TABLES,
  valeursFormulaire,
  type CompteSim,
  type Monde,
  type OpSim,
} from './monde';
import { chargerModules, type Modules } from './modules';
import { reglerConflits } from './reglementConflits';

export const API_MUTATION = '/api/wifi/mutate';
const API_CONNEXION = '/api/wifi/login';

export interface Telephone {
  nom: string;
  ctx: Contexte;
  m: Modules;
  session: SessionCollaborateur;
  enLigne: boolean;
  compte: CompteSim | null;
  derniereActivite: number;
  comptesUtilises: Set<string>;
  /** The answer to the next change this phone sends is lost once the server accepted it. */
  perdreReponse: boolean;
}

const hacherRapide = async (secret: string, sel: string): Promise<string> => {
  const { createHash } = await import('node:crypto');
  return createHash('sha256').update(`${sel}|${secret}`).digest('hex');
};

export class Telephones {
  readonly liste: Telephone[] = [];

  constructor(private readonly w: Monde) {}

  private requetePour(t: Telephone): typeof fetch {
    const w = this.w;
    return async (url: RequestInfo | URL, init?: RequestInit) => {
      const chemin = String(url);
      const entetes = (init?.headers ?? {}) as Record<string, string>;
      const token = (entetes.Authorization ?? '').replace(/^Bearer /, '');
      let op: OpSim | undefined;
      if (chemin === API_MUTATION && typeof init?.body === 'string') {
        const corps = JSON.parse(init.body) as Record<string, unknown>;
        const id = corps.type === 'upsert' && estObjet(corps.record) ? String(corps.record.id) : String(corps.id);
        const opId = String(corps.op_uuid);
        op = w.ops.get(opId);
        if (!op) {
          op = {
            op: opId,
            type: String(corps.type),
            cle: `${String(corps.table)}:${id}`,
            jeton: jetonDe(corps.record),
            premierCompte: w.jetonsDeSession.get(token) ?? t.compte?.identifiant ?? '?',
            premiereEtape: w.etape,
            horsLigneAuDepart: !t.enLigne || !w.hote.ecoute,
            enFile: false,
            base:
              corps.type === 'delete'
                ? (w.basesSuppression.get(cleBaseSuppression(`${String(corps.table)}:${id}`, corps.base_version, corps.base_op_uuid)) ?? '')
                : (w.filiation.parents.get(jetonDe(corps.record)) ?? ''),
            telephone: t.nom,
            reponses: [],
          };
          w.ops.set(opId, op);
        }
      }
      if (!t.enLigne || !w.hote.ecoute || w.hote.port === 0) {
        if (op) op.enFile = true;
        throw new TypeError('Failed to fetch');
      }
      const r = await fetch(`http://127.0.0.1:${w.hote.port}${chemin}`, init);
      const texte = await r.text();
      let corps: Record<string, unknown> = {};
      try {
        corps = JSON.parse(texte) as Record<string, unknown>;
      } catch {
        // not JSON: the page sees it as such
      }
      if (token && r.status !== 401) t.derniereActivite = w.hote.maintenant();
      if (r.status === 401) w.invariants.verifierFinDeSession(t, corps);
      if (chemin === API_CONNEXION && r.ok && typeof corps.token === 'string' && estObjet(corps.compte)) {
        w.jetonsDeSession.set(corps.token, String(corps.compte.identifiant));
      }
      if (op) {
        const compte = w.jetonsDeSession.get(token) ?? '?';
        const idempotent = corps.idempotent === true;
        const perdue = t.perdreReponse && r.ok;
        if (r.ok && !idempotent) {
          w.compter('changementsAcceptes');
          w.invariants.verifierCompteDeLaModification(op, compte);
          w.invariants.verifierAccepteeUneFois(op);
          if (op.type === 'delete') w.filiation.noterSuppression(op.cle, op.base);
        }
        op.reponses.push({ statut: r.status, compte, idempotent, etape: w.etape, rang: ++w.reponsesRecues, perdue });
        if (r.status === 409) w.compter('conflits409');
        if (r.status >= 500) op.enFile = true;
        if (perdue) {
          // The server stored the change; the phone never hears it and replays it later.
          t.perdreReponse = false;
          op.enFile = true;
          w.compter('reponsesPerdues');
          w.noter(`${t.nom} : réponse ${r.status} perdue pour ${op.type} ${op.cle.slice(0, op.cle.indexOf(':') + 9)}`);
          throw new TypeError('Failed to fetch');
        }
      }
      const entetes2 = new Headers(r.headers);
      entetes2.delete('content-encoding');
      entetes2.delete('content-length');
      return new Response([101, 204, 205, 304].includes(r.status) ? null : texte, { status: r.status, headers: entetes2 });
    };
  }

  async nouveau(nom: string): Promise<void> {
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
      perdreReponse: false,
    };
    t.session = new m.session.SessionCollaborateur(this.requetePour(t));
    this.liste.push(t);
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

  async connecter(t: Telephone, c: CompteSim): Promise<boolean> {
    const w = this.w;
    activer(t.ctx);
    if (t.session.lire().token) t.session.terminer('changement de compte', true);
    t.compte = null;
    const o = this.outils(t);
    let ctx = t.m.connexion.contexteDirect(c.identifiant);
    const saisie = {
      identifiant: c.identifiant,
      motDePasse: c.motDePasse,
      pin: c.pin,
      nouveauMdp: '',
      confirmationMdp: '',
      nouveauPin: '',
      confirmationPin: '',
    };
    if (!c.premierAccesFait) {
      const v = await t.m.connexion.validerCodeInvitation(c.code, o);
      if (!v.ok) {
        w.noter(`${t.nom} code de ${c.identifiant} refusé : ${v.message}`);
        await w.invariants.verifierInvitationRefusee(c, v.message);
        activer(t.ctx);
        if (c.actif && /expiré|utilisée|introuvable|annulée/.test(v.message))
          await w.proprietaire.nouvelleInvitation(c).catch(() => undefined);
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
      w.noter(`${t.nom} connexion de ${c.identifiant} refusée : ${r.message}`);
      w.invariants.verifierConnexionRefusee(c, r.message);
      return false;
    }
    c.premierAccesFait = true;
    activer(t.ctx);
    await t.session.ouvrir(r.token, r.compte, r.structure);
    t.compte = c;
    t.comptesUtilises.add(c.identifiant);
    w.noter(`${t.nom} connecté comme ${c.identifiant} (${c.role})`);
    return true;
  }

  enSession(t: Telephone): boolean {
    return t.session.lire().token !== null && t.compte !== null;
  }

  /** A change made on the phone: an edit of the record `voulue` when given (and shown), else at random. */
  async modifier(t: Telephone, voulue?: string): Promise<void> {
    const w = this.w;
    activer(t.ctx);
    const etat = t.session.lire();
    if (!this.enSession(t) || !etat.tables) return;
    const acteur = { identifiant: t.compte!.identifiant, role: t.compte!.role };
    const table = voulue === undefined ? w.choisir(TABLES)! : voulue.slice(0, voulue.indexOf(':'));
    const fiches = ordonnees(etat.tables[table] ?? []);
    const f = voulue === undefined ? (w.rnd() < 0.75 ? w.choisir(fiches) : undefined) : fiches.find((x) => `${table}:${x.id}` === voulue);
    if (voulue !== undefined && !f) return;
    if (voulue === undefined && f && w.rnd() < 0.2) {
      const s = suppression(table, f, acteur, t.session.envoyerMutation);
      const vue = s.fiches[0];
      w.basesSuppression.set(cleBaseSuppression(`${table}:${f.id}`, vue.version, vue.op_uuid), jetonDe(f));
      const r = await t.m.mutations.supprimerAvecConflit(s);
      w.noter(
        `${t.nom}/${acteur.identifiant} supprime ${table}:${f.id.slice(0, 8)} → ${r.ok ? (r.horsLigne ? 'hors ligne' : 'ok') : r.message}`,
      );
      return;
    }
    const jeton = w.filiation.nouveauJeton(f ? jetonDe(f) : null, acteur.identifiant);
    const fiche = f ? valeursFormulaire(f, jeton) : { sim_jeton: jeton, libelle: `fiche ${jeton}`, est_exemple: false };
    const r = await t.m.mutations.enregistrerAvecConflit({
      table,
      fiche,
      versionBase: f ? Number(f.version_enregistrement) || 0 : 0,
      opBase: typeof f?.op_uuid === 'string' ? f.op_uuid : undefined,
      acteur,
      envoyerMutation: t.session.envoyerMutation,
    });
    w.noter(
      `${t.nom}/${acteur.identifiant} ${f ? 'modifie' : 'crée'} ${table}:${(r.fiche?.id ?? f?.id ?? '').slice(0, 8)} ${jeton} → ${
        r.ok ? (r.horsLigne ? 'hors ligne' : 'ok') : r.conflit ? 'conflit' : r.message
      }`,
    );
    const op = [...w.ops.values()].find((x) => x.jeton === jeton);
    if (op) w.invariants.verifierIssueAnnoncee(op, r);
  }

  async synchroniser(t: Telephone): Promise<void> {
    activer(t.ctx);
    if (!this.enSession(t)) return;
    await t.session.synchroniser();
    if (!t.session.lire().token) t.compte = null;
  }

  async reglerConflits(t: Telephone): Promise<void> {
    const w = this.w;
    activer(t.ctx);
    if (!this.enSession(t)) return;
    await reglerConflits(w, t.m, t.nom, async (c, choix) => {
      // Keeping one's deletion sends it again, made this time on the copy the conflict showed.
      if (choix === 'local' && c.suppression === true) {
        w.basesSuppression.set(
          cleBaseSuppression(`${c.table}:${c.id}`, c.distant.version_enregistrement, c.distant.op_uuid),
          jetonDe(c.distant),
        );
      }
      await t.session.reglerConflit(c, choix);
      // Settling a conflict also settles the record's changes still waiting in this phone's queue.
      const l = w.regleesSurTelephone.get(`${c.table}:${c.id}`) ?? [];
      l.push(w.etape);
      w.regleesSurTelephone.set(`${c.table}:${c.id}`, l);
      return true;
    });
  }

  async recharger(t: Telephone): Promise<void> {
    activer(t.ctx);
    const m = await chargerModules();
    t.m = m;
    t.session = new m.session.SessionCollaborateur(this.requetePour(t));
    const repris = await t.session.reprendre();
    if (!repris) t.compte = null;
    this.w.noter(`${t.nom} recharge la page → ${repris ? 'session reprise' : 'écran de connexion'}`);
  }
}
