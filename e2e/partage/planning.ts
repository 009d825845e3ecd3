// The schedule: how a run starts, what may happen at each step and how often, and how everyone
// settles at the end. Every draw comes from the run's seed, so a seed replays the same run.
import { activer } from './contexte';
import { HoteSimule, portLibre } from './hoteSimule';
import { INSTALLATION_B, PROPRIETAIRE, type Monde } from './monde';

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
    else if (x < 0.62) await proprietaire.cycle();
    else if (x < 0.66) await proprietaire.ouvrirFormulaire();
    else if (x < 0.7) await proprietaire.enregistrerFormulaire();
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
    } else if (x < 0.86) await b.editer();
    else if (x < 0.875) await b.paquetVersProprietaire();
    else if (x < 0.885) await b.recevoirPaquetDuProprietaire();
    else if (x < 0.9) await b.reglerConflits();
    else if (x < 0.925) await proprietaire.reglerConflits();
    else if (x < 0.975) {
      const ms = w.rnd() < 0.06 ? 310_000 : 1000 + w.hasard(90_000);
      await w.hote.avancerHorloge(ms);
      w.noter(`le temps passe : ${Math.round(ms / 1000)} s`);
    } else await proprietaire.viderDemandes();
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

  /** Everyone back online, every queue and conflict settled, until nothing moves. */
  async apaiser(): Promise<void> {
    const w = this.w;
    const proprietaire = w.proprietaire;
    const tels = w.telephones;
    w.noter('--- apaisement ---');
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
