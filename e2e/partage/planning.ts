// The schedule: how a run starts, what may happen at each step and how often, and how everyone
// settles at the end. Every draw comes from the run's seed, so a seed replays the same run.
import { randomUUID } from 'node:crypto';
import { existsSync, mkdirSync, renameSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import type { Fiche } from '../../ui/core/fiche';
import { activer } from './contexte';
import { HoteSimule, portLibre } from './hoteSimule';
import { INSTALLATION_B, jetonDe, ordonnees, PROPRIETAIRE, TABLES, type Monde } from './monde';
import type { Telephone } from './telephones';

/**
 * Changes in one burst: past the server's 1,000 remembered operations. SIM_RAFALE=5001 goes
 * past the owner's 5,000 too (a long run, for bench/partage).
 */
const TAILLE_RAFALE = ((v) => (Number.isSafeInteger(v) && v > 0 ? v : 1001))(Number(process.env.SIM_RAFALE));

export class Planning {
  constructor(private readonly w: Monde) {}

  async preparer(): Promise<void> {
    const w = this.w;
    const proprietaire = w.proprietaire;
    const port = await portLibre();
    w.hote = new HoteSimule(w.dossier, port);
    w.hote.lancer();
    await w.installationB.charger();
    await proprietaire.ouvrirPage();
    await proprietaire.activerPartage();
    for (const role of ['gestionnaire', 'operateur', 'gestionnaire', 'lecteur'] as const) await proprietaire.creerCompte(role);
    // Both installations may start from the sample records, loaded on each side on its own.
    if (w.rnd() < 0.3) {
      await proprietaire.page.m.exemples.chargerExemples(PROPRIETAIRE);
      activer(w.ctxB);
      await w.installationB.m.exemples.chargerExemples(INSTALLATION_B);
      w.noter('exemples chargés des deux côtés');
    }
    for (let i = 0; i < 4; i++) await proprietaire.creerFiche();
    await proprietaire.viderDemandes();
    for (const nom of ['tel1', 'tel2', 'tel3']) await w.telephones.nouveau(nom);
    await w.invariants.observer();
  }

  async pas(): Promise<void> {
    const w = this.w;
    const proprietaire = w.proprietaire;
    const tels = w.telephones;
    const b = w.installationB;
    const t = w.choisir(tels.liste)!;
    const x = w.rnd();
    if (x < 0.34) {
      if (!tels.enSession(t)) await tels.connecter(t, w.choisir(w.comptes)!);
      else await tels.modifier(t);
    } else if (x < 0.41) await tels.synchroniser(t);
    else if (x < 0.45) {
      t.enLigne = !t.enLigne;
      w.noter(`${t.nom} ${t.enLigne ? 'retrouve' : 'perd'} le Wi-Fi`);
    } else if (x < 0.465) {
      if (tels.enSession(t)) {
        activer(t.ctx);
        t.session.terminer('Vous avez été déconnecté de l’équipe.', true);
        w.noter(`${t.nom} se déconnecte (${t.compte?.identifiant})`);
        t.compte = null;
      }
    } else if (x < 0.48) await tels.connecter(t, w.choisir(w.comptes)!);
    else if (x < 0.505) await tels.reglerConflits(t);
    else if (x < 0.515) await tels.recharger(t);
    else if (x < 0.61) await proprietaire.cycle();
    else if (x < 0.62) await this.deuxOngletsTirent();
    else if (x < 0.66) await proprietaire.ouvrirFormulaire();
    else if (x < 0.69) await proprietaire.enregistrerFormulaire();
    else if (x < 0.7) await this.formulaireOuvertPendantUnChangement();
    else if (x < 0.72) await proprietaire.creerFiche();
    else if (x < 0.73) await proprietaire.supprimerFiche();
    else if (x < 0.745) await proprietaire.revoquerOuRetablir();
    else if (x < 0.755) await proprietaire.revoquerAppareil();
    else if (x < 0.77) await proprietaire.redemarrerPartage();
    else if (x < 0.775) await this.periodeCalme();
    else if (x < 0.825) {
      proprietaire.planifierMort(w.rnd() < 0.4);
      await proprietaire.cycle();
      proprietaire.page.reste = null;
    } else if (x < 0.835) {
      w.noter('processus hôte tué entre deux étapes');
      await w.hote.tuer();
      proprietaire.page.morte = true;
    } else if (x < 0.85) await b.editer();
    else if (x < 0.86) await this.paquetsCroises();
    else if (x < 0.875) await b.paquetVersProprietaire();
    else if (x < 0.885) await b.recevoirPaquetDuProprietaire();
    else if (x < 0.9) await b.reglerConflits();
    else if (x < 0.925) await proprietaire.reglerConflits();
    else if (x < 0.955) {
      const ms = w.rnd() < 0.06 ? 310_000 : 1000 + w.hasard(90_000);
      await w.hote.avancerHorloge(ms);
      w.noter(`le temps passe : ${Math.round(ms / 1000)} s`);
    } else if (x < 0.963) await this.reponsePerdue();
    else if (x < 0.971) await this.entreTirageEtConfirmation();
    else if (x < 0.977) await this.ecritureRefusee();
    else if (x < 0.979) await this.rafale();
    else if (x < 0.987) await proprietaire.enregistrerDansUnAutreOnglet(w.rnd() < 0.5);
    else if (x < 0.995) await this.inviterDeNouveau();
    else await proprietaire.viderDemandes();
    await proprietaire.apresEtape();
    // A restarted host serves nothing until the owner turns sharing on again.
    activer(w.ctxA);
    if (!proprietaire.page.m.relais.etatPartage().actif && w.rnd() < 0.5) {
      await proprietaire.activerPartage();
      await proprietaire.apresEtape();
    }
  }

  /**
   * A quiet spell: nobody changes anything for several minutes, the signed-in phones only keep
   * reading the owner's data, then the owner stops and restarts sharing.
   */
  private async periodeCalme(): Promise<void> {
    const w = this.w;
    w.noter('période calme : lectures seules pendant 6 minutes, puis redémarrage du partage');
    for (let i = 0; i < 8; i++) {
      await w.hote.avancerHorloge(45_000);
      for (const t of w.telephones.liste) if (t.enLigne) await w.telephones.synchroniser(t);
    }
    await w.proprietaire.redemarrerPartage();
    for (const t of w.telephones.liste) if (t.enLigne) await w.telephones.synchroniser(t);
  }

  private telephoneQuiEcrit(sauf?: Telephone): Telephone | undefined {
    const tels = this.w.telephones;
    return this.w.choisir(tels.liste.filter((t) => t !== sauf && t.enLigne && tels.enSession(t) && t.compte!.role !== 'lecteur'));
  }

  /** The record a phone's change just accepted is about, or null (none accepted). */
  private async changementAccepte(t: Telephone): Promise<string | null> {
    const w = this.w;
    const avant = new Set(w.ops.keys());
    await w.telephones.modifier(t);
    return [...w.ops.values()].find((o) => !avant.has(o.op) && o.reponses.some((r) => r.statut === 200))?.cle ?? null;
  }

  /**
   * The owner opens a record's form; a phone's change of that record, accepted just before,
   * reaches the owner's device while the form is open; then the owner saves the form.
   */
  private async formulaireOuvertPendantUnChangement(): Promise<void> {
    const w = this.w;
    const t = this.telephoneQuiEcrit();
    if (!t) return;
    const cle = await this.changementAccepte(t);
    if (!cle) return;
    w.compter('formulairesTraverses');
    await w.proprietaire.ouvrirFormulaire(cle);
    await w.proprietaire.cycle();
    await w.proprietaire.apresEtape();
    await w.proprietaire.enregistrerFormulaire(cle);
  }

  /**
   * The second installation takes the owner's records, then a phone's edit of one of them
   * reaches the owner while B edits the same record twice, or deletes it; then B's packet comes
   * to the owner: B never saw the phone's edit, whatever its version numbers say.
   */
  private async paquetsCroises(): Promise<void> {
    const w = this.w;
    const b = w.installationB;
    const t = this.telephoneQuiEcrit();
    if (!t) return;
    await b.recevoirPaquetDuProprietaire();
    await w.telephones.synchroniser(t);
    activer(t.ctx);
    const vues = Object.entries(t.session.lire().tables ?? {}).flatMap(([table, fiches]) =>
      ordonnees(fiches ?? []).map((f) => `${table}:${f.id}`),
    );
    const cle = w.choisir(vues.filter((c) => (TABLES as readonly string[]).includes(c.slice(0, c.indexOf(':')))));
    if (!cle) return;
    w.compter('paquetsCroises');
    await w.telephones.modifier(t, cle);
    await w.proprietaire.cycle();
    await w.proprietaire.apresEtape();
    await b.editer(cle, 0.4);
    await b.editer(cle, 0);
    await b.paquetVersProprietaire();
  }

  /** A phone's change reaches the owner's two tabs at once, and the owner acts on it in the second. */
  private async deuxOngletsTirent(): Promise<void> {
    const w = this.w;
    const t = this.telephoneQuiEcrit();
    w.compter('tiragesEnDeuxOnglets');
    await w.proprietaire.cycleDansDeuxOnglets(t ? await this.changementAccepte(t) : null);
  }

  /** The owner sends a fresh invitation to an account that has not joined yet. */
  private async inviterDeNouveau(): Promise<void> {
    const w = this.w;
    const c = w.choisir(w.comptes.filter((x) => x.actif && !x.premierAccesFait));
    if (!c) return;
    await w.proprietaire.nouvelleInvitation(c).catch(() => undefined);
    w.noter(`propriétaire invite de nouveau ${c.identifiant} : ${c.code}`);
  }

  /** A phone's change is stored by the server, and its answer is lost on the way back. */
  private async reponsePerdue(): Promise<void> {
    const t = this.telephoneQuiEcrit();
    if (!t) return;
    t.perdreReponse = true;
    await this.w.telephones.modifier(t);
  }

  /** A phone sends a change while the owner's device has pulled and not yet confirmed. */
  private async entreTirageEtConfirmation(): Promise<void> {
    const w = this.w;
    const t = this.telephoneQuiEcrit();
    if (!t) return;
    w.entreTirageEtConfirmation = async () => {
      w.noter(`${t.nom} écrit entre le tirage et la confirmation`);
      await w.telephones.modifier(t);
    };
    await w.proprietaire.cycle();
    w.entreTirageEtConfirmation = null;
  }

  /**
   * The host's disk refuses its next writes (a folder stands where the file goes, the file
   * itself set aside) while a phone sends a change; the host may die before the disk recovers.
   */
  private async ecritureRefusee(): Promise<void> {
    const w = this.w;
    const fichiers = w.rnd() < 0.5 ? ['wifi_pending.json'] : ['wifi_pending.json', 'wifi_state.json'];
    for (const f of fichiers) {
      const chemin = join(w.dossier, f);
      if (existsSync(chemin)) renameSync(chemin, `${chemin}.ecart`);
      mkdirSync(chemin, { recursive: true });
    }
    w.noter(`le disque refuse l'écriture de ${fichiers.join(' et ')}`);
    const t = this.telephoneQuiEcrit();
    if (t) await w.telephones.modifier(t);
    if (w.rnd() < 0.5) await w.proprietaire.cycle();
    if (w.rnd() < 0.5) {
      w.noter('processus hôte tué avant que le disque ne revienne');
      await w.hote.tuer();
      w.proprietaire.page.morte = true;
    }
    for (const f of fichiers) {
      const chemin = join(w.dossier, f);
      rmSync(chemin, { recursive: true, force: true });
      if (existsSync(`${chemin}.ecart`)) renameSync(`${chemin}.ecart`, chemin);
    }
  }

  /**
   * More changes than either side remembers as applied pass while a phone holds one whose
   * answer it lost: its replay comes after them.
   */
  private async rafale(): Promise<void> {
    const w = this.w;
    const tels = w.telephones;
    const retardataire = this.telephoneQuiEcrit();
    const t = this.telephoneQuiEcrit(retardataire);
    if (!retardataire || !t) return;
    retardataire.perdreReponse = true;
    await tels.modifier(retardataire);
    retardataire.enLigne = false;
    const n = TAILLE_RAFALE;
    w.noter(`rafale : ${t.nom} envoie ${n} modifications pendant que ${retardataire.nom} est hors ligne`);
    activer(t.ctx);
    const table = TABLES[0];
    const id = `rafale-${w.etape}-${t.nom}`;
    let precedente: Fiche | null = null;
    for (let i = 0; i < n; i++) {
      const jeton = w.filiation.nouveauJeton(precedente ? jetonDe(precedente) : null, t.compte!.identifiant);
      const maintenant = new Date().toISOString();
      const record: Fiche = {
        ...(precedente ?? {}),
        id,
        op_uuid: randomUUID(),
        version_enregistrement: (precedente ? Number(precedente.version_enregistrement) : 0) + 1,
        sim_jeton: jeton,
        libelle: `fiche ${jeton}`,
        est_exemple: false,
        cree_le: precedente ? String(precedente.cree_le) : maintenant,
        modifie_le: maintenant,
        est_formation: false,
      } as Fiche;
      const base = precedente
        ? { base_version: Number(precedente.version_enregistrement), base_op_uuid: String(precedente.op_uuid) }
        : { base_version: 0 };
      activer(t.ctx);
      const r = await t.session.envoyerMutation({ type: 'upsert', table, record, ...base }, { differerRafraichissement: true });
      if (!r.ok || r.horsLigne) break;
      precedente = record;
      // The owner's device keeps pulling meanwhile, as its cycle would.
      if (i % 250 === 249) await w.proprietaire.cycle();
    }
    await w.proprietaire.cycle();
    retardataire.enLigne = true;
    await tels.synchroniser(retardataire);
    await w.proprietaire.cycle();
  }

  /** Everyone back online, every queue and conflict settled, until nothing moves. */
  async apaiser(): Promise<void> {
    const w = this.w;
    const proprietaire = w.proprietaire;
    const tels = w.telephones;
    w.noter('--- apaisement ---');
    // What a phone holds in memory only does not count as kept.
    for (const t of tels.liste) await tels.recharger(t);
    if (!w.hote.vivant) w.hote.lancer();
    activer(w.ctxA);
    if (!proprietaire.page.m.relais.etatPartage().actif) await proprietaire.activerPartage();
    for (const c of w.comptes) {
      if (!c.actif) {
        activer(w.ctxA);
        await proprietaire.page.m.comptes.definirActivation(c.id, true, PROPRIETAIRE.identifiant);
        c.actif = true;
      }
    }
    await proprietaire.viderDemandes();
    for (let tour = 0; tour < 3; tour++) {
      for (const t of tels.liste) {
        t.enLigne = true;
        const comptes = w.comptes.filter((c) => t.comptesUtilises.has(c.identifiant) || t.compte === c);
        for (const c of comptes) {
          if (t.compte !== c || !tels.enSession(t)) {
            if (!(await tels.connecter(t, c))) continue;
          }
          await tels.synchroniser(t);
          await tels.reglerConflits(t);
          await tels.synchroniser(t);
        }
        await proprietaire.cycle();
        await proprietaire.apresEtape();
      }
      await proprietaire.reglerConflits();
      await proprietaire.cycle();
      await proprietaire.apresEtape();
    }
    await proprietaire.cycle();
    await proprietaire.cycle();
    await proprietaire.apresEtape();
  }
}
