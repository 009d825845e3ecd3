// The rules a run must keep. Each violation is named by its rule; this file is where every rule
// lives: those checked as the run goes (after each step, at each answer a phone gets) and those
// checked once everyone settled at the end.
import type { Conflit } from '../../ui/core/conflitsEnAttente';
import { activer, contenuIndexedDb } from './contexte';
import { estObjet, exempleDe, jetonDe, TABLES, type CompteSim, type EnregistrementProprietaire, type Monde, type OpSim } from './monde';
import type { Modules } from './modules';
import type { Telephone } from './telephones';

const INACTIVITE_MS = 300_000;

interface Observee {
  jeton: string;
  version: number;
}

export class Invariants {
  private observation = new Map<string, Observee>();
  private readonly invitationsPerdues = new Set<string>();
  /** Records the owner's database held and then no longer did. */
  private readonly disparues = new Set<string>();

  constructor(private readonly w: Monde) {}

  /**
   * Reads the owner's records and checks every change since the last look: a record's content
   * gives way only to content built on it (an edit made on it, a conflict settled over it), or
   * to a deletion whose author had seen it. A higher version number excuses nothing: two
   * installations count versions each on its own.
   */
  async observer(): Promise<void> {
    const w = this.w;
    const f0 = w.filiation;
    activer(w.ctxA);
    const actuel = new Map<string, Observee>();
    for (const table of TABLES) {
      for (const f of await w.proprietaire.page.m.base.lireToutesFiches(table)) {
        actuel.set(`${table}:${f.id}`, { jeton: jetonDe(f), version: Number(f.version_enregistrement) });
      }
    }
    for (const [cle, avant] of this.observation) {
      const apres = actuel.get(cle);
      // Sample records carry no mark: they are the same everywhere until someone edits them.
      if (avant.jeton === '' || apres?.jeton === avant.jeton) continue;
      if (!apres) {
        this.disparues.add(cle);
        if (!f0.supprimeEnConnaissance(cle, avant.jeton)) {
          w.violation(
            'supprimée sans avoir été vue',
            `${cle} : ${avant.jeton} (v${avant.version}, ${f0.auteurs.get(avant.jeton) ?? '?'}) supprimée par qui ne l'avait pas vue`,
          );
          f0.noterSuppression(cle, avant.jeton);
        }
        continue;
      }
      if (f0.descendDe(apres.jeton || exempleDe(cle), avant.jeton) || f0.supprimeEnConnaissance(cle, avant.jeton)) continue;
      w.violation(
        'écrasée sans conflit',
        `${cle} : ${avant.jeton} (v${avant.version}, ${f0.auteurs.get(avant.jeton) ?? '?'}) remplacée par ${apres.jeton} (v${apres.version}, ${
          f0.auteurs.get(apres.jeton) ?? '?'
        }, faite sur ${f0.parents.get(apres.jeton) ?? 'rien'})`,
      );
      // Reported once: the newer mark now stands for the record.
      f0.ajouterRemplacement(apres.jeton, avant.jeton);
    }
    for (const [cle, apres] of actuel) {
      // Only a record the owner had and lost can come back: one seen here for the first time
      // may be a change pulled before the server accepted its deletion, which the next pull brings.
      if (this.observation.has(cle) || !this.disparues.has(cle) || apres.jeton === '' || !f0.supprimeEnConnaissance(cle, apres.jeton))
        continue;
      if (f0.choisieApresSuppression(cle, apres.jeton)) continue;
      w.violation(
        'rétablie après sa suppression',
        `${cle} : ${apres.jeton} (v${apres.version}, ${f0.auteurs.get(apres.jeton) ?? '?'}) revenue telle qu'elle avait été supprimée`,
      );
    }
    this.observation = actuel;
    await this.verifierInvitations();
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
        w.violation(
          'session fermée par un redémarrage',
          `${t.nom} (${t.compte?.identifiant}) actif il y a ${Math.round(calme / 1000)} s : « ${corps.erreur} »`,
        );
      }
    }
  }

  /** A change is accepted under the name of the person who made it. */
  verifierCompteDeLaModification(op: OpSim, compte: string): void {
    if (compte !== op.premierCompte) {
      this.w.violation(
        'appliquée sous un autre compte',
        `${op.type} ${op.cle} faite par ${op.premierCompte}, acceptée dans la session de ${compte}`,
      );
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

  /** The server applies an operation once: a replay gets the first answer again, never a second application. */
  verifierAccepteeUneFois(op: OpSim): void {
    const premiere = op.reponses.find((r) => r.statut === 200 && !r.idempotent);
    if (premiere) {
      this.w.violation(
        'acceptée deux fois par le serveur',
        `${op.type} ${op.cle} (${op.op.slice(0, 8)}) de ${op.premierCompte}, déjà acceptée à l'étape ${premiere.etape}`,
      );
    }
  }

  /** A phone's form says "saved" only for a change the owner's device accepted, or one it queued. */
  verifierIssueAnnoncee(op: OpSim, r: { ok: boolean; horsLigne?: boolean }): void {
    if (!r.ok || r.horsLigne) return;
    const derniere = op.reponses.at(-1);
    if (derniere?.statut === 200) return;
    this.w.violation(
      'enregistrement annoncé à tort',
      `${op.cle} ${op.jeton} de ${op.premierCompte} : le formulaire dit enregistré, l'appareil du propriétaire a répondu ${derniere ? `HTTP ${derniere.statut}` : 'rien'}`,
    );
  }

  /** A save from a form opened on a record deleted since does not bring the record back. */
  verifierEnregistrementDuFormulaire(e: EnregistrementProprietaire, fichePresente: boolean): void {
    if (e.issue === 'ok' && !fichePresente)
      this.w.violation(
        'fiche supprimée recréée par le formulaire',
        `${e.cle} ${e.jeton} : supprimée pendant que le formulaire était ouvert`,
      );
  }

  /** An invitation the owner created is not forgotten by the owner's own device. */
  async verifierInvitationRefusee(c: CompteSim, message: string): Promise<void> {
    if (!c.actif || !/introuvable/.test(message)) return;
    await this.verifierInvitations([c]);
  }

  /** The codes of the accounts still to join are all in the owner's invitation list. */
  async verifierInvitations(comptes: readonly CompteSim[] = this.w.comptes): Promise<void> {
    const w = this.w;
    const attendus = comptes.filter((c) => c.actif && !c.premierAccesFait && !this.invitationsPerdues.has(c.code));
    if (attendus.length === 0) return;
    activer(w.ctxA);
    const invitations = (await w.proprietaire.page.m.base.base().meta.get(w.proprietaire.page.m.base.CLE_INVITATIONS))?.valeur;
    for (const c of attendus) {
      if (Array.isArray(invitations) && invitations.some((i) => estObjet(i) && i.code === c.code)) continue;
      // Reported once per code.
      this.invitationsPerdues.add(c.code);
      w.violation('invitation perdue', `${c.identifiant} : le code ${c.code} créé par le propriétaire n'est plus dans sa liste`);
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

    // Each accepted operation: applied exactly once, or kept in a conflict a person can see.
    activer(w.ctxA);
    const finales = new Map<string, string>();
    for (const t of TABLES) for (const f of await m.base.lireToutesFiches(t)) finales.set(`${t}:${f.id}`, jetonDe(f));
    const conflitsFinals = await m.base.base().meta.get('conflits_wifi_tires');
    const enAttente = new Set(
      (Array.isArray(conflitsFinals?.valeur) ? (conflitsFinals.valeur as unknown[]) : []).map((c) =>
        estObjet(c) && estObjet(c.distant) ? String(c.distant.op_uuid) : '',
      ),
    );
    for (const op of w.ops.values()) {
      const acceptee = op.reponses.find((r) => r.statut === 200);
      if (!acceptee) continue;
      const qui = `${op.type} ${op.cle} ${op.jeton} (${op.op.slice(0, 8)}) de ${op.premierCompte}, acceptée à l'étape ${acceptee.etape}`;
      const gardee = w.ecritures.enConflit.has(op.op);
      const finale = finales.get(op.cle);
      if (op.type === 'delete') {
        const inchangee =
          finale !== undefined && (finale === op.base || (op.base !== '' && finale !== '' && f0.descendDe(op.base, finale)));
        // An edit accepted after the deletion was made on a copy that predates it (the record
        // was gone): it brings the record back, as an edit wins over a deletion its author
        // never saw, and what becomes of the record is then that edit's to account for.
        const recreee = [...w.ops.values()].some(
          (o) => o.type === 'upsert' && o.cle === op.cle && o.reponses.some((r) => r.statut === 200 && r.rang > acceptee.rang),
        );
        // A person who, shown the deletion, chose to keep the record afterwards settled it visibly.
        const retablie = finale !== undefined && finale !== '' && f0.choisieApresSuppression(op.cle, finale);
        if (inchangee && !gardee && !recreee && !retablie)
          w.violation('suppression acceptée perdue', `${qui} : le propriétaire a toujours ${finale || 'la fiche d’exemple'}`);
        continue;
      }
      const n = w.ecritures.applications.get(op.op) ?? 0;
      if (n > 1) w.violation('changement appliqué en double', `${qui} : appliquée ${n} fois chez le propriétaire`);
      if (n === 0 && !gardee)
        w.violation('changement accepté perdu', `${qui} : jamais appliquée chez le propriétaire ni gardée en conflit`);
      // Still in the record, or knowingly replaced, or deleted by someone who had seen it, or waiting in a conflict.
      if (!op.jeton || enAttente.has(op.op)) continue;
      if (finale !== undefined && f0.descendDe(finale || exempleDe(op.cle), op.jeton)) continue;
      if (f0.supprimeEnConnaissance(op.cle, op.jeton)) continue;
      w.violation('changement accepté absent', `${qui} : le propriétaire a ${finale ?? 'aucune fiche'}`);
    }

    // A save the owner's form reported done is in the record, or was knowingly replaced or
    // deleted; one that met a conflict keeps the typed values somewhere the owner finds them.
    const stockageProprietaire = w.ctxA.idb ? await contenuIndexedDb(w.ctxA.idb) : '';
    for (const e of w.enregistrementsProprietaire) {
      const finale = finales.get(e.cle);
      if (finale !== undefined && f0.descendDe(finale || exempleDe(e.cle), e.jeton)) continue;
      if (f0.supprimeEnConnaissance(e.cle, e.jeton)) continue;
      if (e.issue === 'ok')
        w.violation(
          'enregistrement du propriétaire absent',
          `${e.cle} ${e.jeton} (étape ${e.etape}) : le propriétaire a ${finale ?? 'aucune fiche'}`,
        );
      else if (e.issue === 'conflit' && !stockageProprietaire.includes(`"${e.jeton}"`)) {
        w.violation('saisie en conflit perdue', `${e.cle} ${e.jeton} (étape ${e.etape}) : ni dans la fiche ni dans un conflit gardé`);
      }
    }

    // A change that waited in a phone's queue reaches an end the person can see (applied, a
    // conflict or the refused list kept on the phone), or still waits there.
    for (const op of w.ops.values()) {
      if (!op.horsLigneAuDepart && !op.enFile) continue;
      if (op.reponses.some((r) => r.statut === 200)) continue;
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
        for (const [id, j] of proprio)
          if (serveur.get(id) !== j)
            w.violation('copie du serveur différente', `${table}:${id} propriétaire ${j}, serveur ${serveur.get(id) ?? 'absente'}`);
        for (const [id, j] of serveur)
          if (!proprio.has(id)) w.violation('copie du serveur différente', `${table}:${id} seulement sur le serveur (${j})`);
      }
    }
  }
}
