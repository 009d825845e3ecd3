// The rules a run must keep. Each violation is named by its rule; this file is where every rule
// lives: those checked as the run goes (after each step, at each answer a phone gets) and those
// checked once everyone settled at the end.
import type { Conflit } from '../../ui/core/conflitsEnAttente';
import { activer, contenuIndexedDb } from './contexte';
import { exempleDe, jetonDe, TABLES, type CompteSim, type Monde, type OpSim } from './monde';
import type { Modules } from './modules';
import type { Telephone } from './telephones';

const INACTIVITE_MS = 300_000;

interface Observee {
  jeton: string;
  version: number;
  depuis: number;
}

export class Invariants {
  private observation = new Map<string, Observee>();
  private permisImport = new Map<string, string>();

  constructor(private readonly w: Monde) {}

  /** A packet about to be imported carries a higher version of this record. */
  permettreImport(cle: string, jeton: string): void {
    this.permisImport.set(cle, jeton);
  }

  /** Reads the owner's records and checks every change since the last look. */
  async observer(): Promise<void> {
    const w = this.w;
    const f0 = w.filiation;
    activer(w.ctxA);
    const actuel = new Map<string, Observee>();
    for (const table of TABLES) {
      for (const f of await w.proprietaire.page.m.base.lireToutesFiches(table)) {
        const cle = `${table}:${f.id}`;
        const avant = this.observation.get(cle);
        const jeton = jetonDe(f);
        actuel.set(cle, { jeton, version: Number(f.version_enregistrement), depuis: avant?.jeton === jeton ? avant.depuis : w.etape });
      }
    }
    for (const [cle, avant] of this.observation) {
      const apres = actuel.get(cle);
      if (!apres) {
        f0.noterSuppression(cle);
        continue;
      }
      // Sample records carry no mark: they are the same everywhere until someone edits them.
      if (avant.jeton === '' || apres.jeton === avant.jeton || f0.descendDe(apres.jeton || exempleDe(cle), avant.jeton)) continue;
      if (this.permisImport.get(cle) === apres.jeton) {
        f0.ajouterRemplacement(apres.jeton, avant.jeton);
        w.compter('remplacementsParVersionDePaquet');
        continue;
      }
      if (f0.supprimeDepuis(cle, avant.depuis)) continue;
      w.violation(
        'écrasée sans conflit',
        `${cle} : ${avant.jeton} (v${avant.version}, ${f0.auteurs.get(avant.jeton) ?? '?'}) remplacée par ${apres.jeton} (v${apres.version}, ${
          f0.auteurs.get(apres.jeton) ?? '?'
        }, faite sur ${f0.parents.get(apres.jeton) ?? 'rien'})`,
      );
      // Reported once: the newer mark now stands for the record.
      f0.ajouterRemplacement(apres.jeton, avant.jeton);
    }
    this.observation = actuel;
    this.permisImport = new Map();
  }

  verifierDifferenceVisible(m: Modules, c: Conflit, lieu: string): void {
    const lignes = m.comparaison.lignesComparaison(c);
    if (!lignes.some((l) => l.differe)) {
      this.w.violation('conflit sans différence visible', `${lieu} ${c.table}:${c.id} (${c.source})`);
    }
  }

  /** A session ended for inactivity must have been inactive: a restart does not end it. */
  verifierFinDeSession(t: Telephone, corps: Record<string, unknown>): void {
    const w = this.w;
    if (typeof corps.erreur === 'string' && corps.erreur.includes('inactivité') && t.derniereActivite > 0) {
      const calme = w.hote.maintenant() - t.derniereActivite;
      if (calme < INACTIVITE_MS - 60_000) {
        w.violation('session fermée par un redémarrage', `${t.nom} (${t.compte?.identifiant}) actif il y a ${Math.round(calme / 1000)} s : « ${corps.erreur} »`);
      }
    }
  }

  /** A change is accepted under the name of the person who made it. */
  verifierCompteDeLaModification(op: OpSim, compte: string): void {
    if (compte !== op.premierCompte) {
      this.w.violation('appliquée sous un autre compte', `${op.type} ${op.cle} faite par ${op.premierCompte}, acceptée dans la session de ${compte}`);
    }
  }

  /** The credentials a person chose at first access keep working. */
  verifierConnexionRefusee(c: CompteSim, message: string): void {
    if (c.premierAccesFait && c.actif && /incorrect|Premier accès/i.test(message) && this.w.hote.ecoute) {
      this.w.violation('identifiants personnels perdus', `${c.identifiant} : « ${message} » avec le PIN choisi au premier accès`);
      // The person starts the first access again with the owner's initial credentials.
      c.premierAccesFait = false;
    }
  }

  /** What must hold once everyone settled. */
  async verifierFin(): Promise<void> {
    const w = this.w;
    const f0 = w.filiation;
    activer(w.ctxA);
    const m = w.proprietaire.page.m;
    const chaine = await m.journal.verifierChaineJournal();
    if (!chaine.intact) w.violation('journal', `chaîne du propriétaire rompue à l'index ${chaine.anomalieIndex} sur ${chaine.total}`);
    activer(w.ctxB);
    const chaineB = await w.installationB.m.journal.verifierChaineJournal();
    if (!chaineB.intact) w.violation('journal', `chaîne de l'installation B rompue à l'index ${chaineB.anomalieIndex}`);

    // Each accepted change, exactly once, under its sender's name.
    activer(w.ctxA);
    const entrees = await m.base.base().journal.toArray();
    const collaborateurs = new Set(w.comptes.map((c) => c.identifiant));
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
    for (const op of w.ops.values()) {
      const r = op.reponses.find((x) => x.statut === 200);
      if (!r) continue;
      const cible = op.type === 'delete' ? op.cle.slice(0, op.cle.indexOf(':')) : op.cle;
      const cle = `${op.type} ${r.compte} ${cible}`;
      attendu.set(cle, (attendu.get(cle) ?? 0) + 1);
    }
    for (const cle of new Set([...attendu.keys(), ...reel.keys()])) {
      const a = attendu.get(cle) ?? 0;
      const r = reel.get(cle) ?? 0;
      if (a > r) w.violation('changement accepté perdu', `${cle} : ${a} accepté(s) (HTTP 200), ${r} appliqué(s) chez le propriétaire`);
      if (a < r) w.violation('changement appliqué en double', `${cle} : ${a} accepté(s), ${r} écriture(s) journalisée(s)`);
    }

    // Each accepted edit still shows in the owner's record, or was knowingly replaced or deleted after.
    const finales = new Map<string, string>();
    for (const t of TABLES) for (const f of await m.base.lireToutesFiches(t)) finales.set(`${t}:${f.id}`, jetonDe(f));
    for (const op of w.ops.values()) {
      const acceptee = op.reponses.find((r) => r.statut === 200);
      if (op.type !== 'upsert' || !acceptee || !op.jeton) continue;
      const finale = finales.get(op.cle);
      if (finale !== undefined && f0.descendDe(finale || exempleDe(op.cle), op.jeton)) continue;
      if (f0.supprimeDepuis(op.cle, acceptee.etape)) continue;
      w.violation('changement accepté absent', `${op.cle} ${op.jeton} de ${op.premierCompte} (accepté à l'étape ${acceptee.etape}) : le propriétaire a ${finale ?? 'aucune fiche'}`);
    }

    // A change queued offline reaches an end the person can see, or still waits.
    for (const op of w.ops.values()) {
      if (!op.horsLigneAuDepart) continue;
      if (op.reponses.some((r) => r.statut === 200 || r.statut === 409)) continue;
      if ((w.regleesSurTelephone.get(op.cle) ?? []).some((e) => e >= op.premiereEtape)) continue;
      let garde = false;
      for (const t of w.telephones.liste) {
        const idb = t.ctx.idb ? await contenuIndexedDb(t.ctx.idb) : '';
        garde ||= t.ctx.local.contenu().includes(op.op) || t.ctx.session.contenu().includes(op.op) || idb.includes(op.op);
      }
      if (garde) continue;
      const dernier = op.reponses.at(-1);
      w.violation(
        'changement hors ligne abandonné sans message',
        `${op.type} ${op.cle} de ${op.premierCompte} : ${dernier ? `HTTP ${dernier.statut} dans la session de ${dernier.compte}` : 'jamais envoyé'}, plus dans aucune file ni liste`,
      );
    }

    // The server's copy and the owner's database say the same.
    const t = w.telephones.liste.find((x) => w.telephones.enSession(x));
    if (t) {
      activer(t.ctx);
      await t.session.rafraichirSnapshot();
      const vue = t.session.lire().tables ?? {};
      for (const table of TABLES) {
        const serveur = new Map((vue[table] ?? []).map((f) => [f.id, `${jetonDe(f)}`]));
        const proprio = new Map([...finales].filter(([k]) => k.startsWith(`${table}:`)).map(([k, v]) => [k.slice(table.length + 1), v]));
        for (const [id, j] of proprio) if (serveur.get(id) !== j) w.violation('copie du serveur différente', `${table}:${id} propriétaire ${j}, serveur ${serveur.get(id) ?? 'absente'}`);
        for (const [id, j] of serveur) if (!proprio.has(id)) w.violation('copie du serveur différente', `${table}:${id} seulement sur le serveur (${j})`);
      }
    }
  }
}
