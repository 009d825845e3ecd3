// The owner's page: its modules on the owner's browser storage, the host it talks to, the
// forms left open, and a death planned a few effects ahead (a host answer received, a database
// write), alone or with the host process.
import type { DBCore, DBCoreTable, Middleware } from 'dexie';
import type { Fiche } from '../../ui/core/fiche';
import { activer } from './contexte';
import { fichesDe, jetonDe, PROPRIETAIRE, suppression, TABLES, valeursFormulaire, type CompteSim, type Monde } from './monde';
import { chargerModules, type Modules } from './modules';
import { reglerConflits } from './reglementConflits';

/** One load of the owner's page: its modules, its pending hooks, and when it is to die. */
export interface PageProprietaire {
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

export class PageDuProprietaire {
  page!: PageProprietaire;

  constructor(private readonly w: Monde) {}

  private effet(page: PageProprietaire): boolean {
    if (page.morte) return true;
    if (page.reste === null) return false;
    page.reste -= 1;
    if (page.reste > 0) return false;
    page.morte = true;
    this.w.noter(`page du propriétaire tuée${page.avecHote ? ' avec le processus hôte' : ''}`);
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
                if (page.avecHote) this.w.arretHote = this.w.hote.tuer();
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
    const r = JSON.parse(texte) as {
      mutations?: { type?: string; table?: string; id?: string; record?: { id?: string; sim_jeton?: string } }[];
      comptes_maj?: unknown;
    };
    const m = (r.mutations ?? []).map(
      (x) =>
        `${x.type === 'delete' ? `suppr ${String(x.id).slice(0, 8)}` : `${String(x.record?.id).slice(0, 8)} ${x.record?.sim_jeton ?? ''}`}`,
    );
    // A burst hands over hundreds at once: the first few say enough.
    const liste = m.length > 12 ? [...m.slice(0, 12), `… ${m.length - 12} de plus`] : m;
    if (m.length > 0 || Array.isArray(r.comptes_maj))
      this.w.noter(`tirage : [${liste.join(', ')}]${Array.isArray(r.comptes_maj) ? ' + comptes_maj' : ''}`);
  }

  async ouvrirPage(): Promise<void> {
    const w = this.w;
    activer(w.ctxA);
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
    m.base.base().use(w.ecritures.middleware());
    w.ctxA.hote = {
      invoke: async (commande: string, args?: Record<string, unknown>) => {
        if (page.morte) throw new Error('page arrêtée');
        const valeur = await w.hote.invoquer(commande, args ?? {});
        if (commande === 'tirer_mutations_wifi' && typeof valeur === 'string') {
          this.noterTirage(valeur);
          const entre = w.entreTirageEtConfirmation;
          w.entreTirageEtConfirmation = null;
          if (entre) {
            await entre();
            activer(w.ctxA);
          }
        }
        if (this.effet(page)) {
          if (page.avecHote) await w.hote.tuer();
          throw new Error('page arrêtée');
        }
        return valeur;
      },
    };
    activer(w.ctxA);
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
  async viderDemandes(): Promise<void> {
    const page = this.page;
    activer(this.w.ctxA);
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
  async apresEtape(): Promise<void> {
    const w = this.w;
    await w.arretHote;
    if (this.page.morte) {
      w.compter('pagesTuees');
      try {
        this.page.m.base.fermerBase();
      } catch {
        // already closed
      }
      if (!w.hote.vivant) {
        w.compter('hotesTues');
        w.hote.lancer();
      }
      await this.ouvrirPage();
    }
    if (!w.hote.vivant) w.hote.lancer();
    await w.invariants.observer();
  }

  async cycle(): Promise<void> {
    activer(this.w.ctxA);
    if (!this.page.m.relais.etatPartage().actif) return;
    await this.page.cycle.tirerEtAppliquer(true);
  }

  async activerPartage(): Promise<void> {
    activer(this.w.ctxA);
    const message = await this.page.m.commandes.basculerPartage(PROPRIETAIRE.identifiant);
    this.w.noter(`partage : ${message.slice(0, 50)}`);
  }

  async reglerConflits(): Promise<void> {
    activer(this.w.ctxA);
    const m = this.page.m;
    await reglerConflits(
      this.w,
      m,
      'propriétaire',
      async (c, choix) => {
        const r = await m.resolution.resoudreConflit(c, choix, PROPRIETAIRE);
        if (r.ok) m.relais.apresModificationFiche();
        return r.ok;
      },
      (c) => m.base.base().tableModule(c.table).get(c.id),
    );
    await this.viderDemandes();
  }

  /** Opens the form of a record: the one named by `cle` when the owner holds it, else one at random. */
  async ouvrirFormulaire(voulue?: string): Promise<void> {
    const fiches = await fichesDe(this.page.m, this.w.ctxA);
    const [table, f] = (voulue === undefined ? this.w.choisir(fiches) : fiches.find(([t, x]) => `${t}:${x.id}` === voulue)) ?? [];
    if (!table || !f) return;
    const cle = `${table}:${f.id}`;
    this.page.formes.set(cle, structuredClone(f));
    this.w.noter(`propriétaire ouvre « Modifier » sur ${cle} (${jetonDe(f)} v${f.version_enregistrement})`);
  }

  /** Saves an open form: the one of `cle` when it is open, else one at random. */
  async enregistrerFormulaire(ouverte?: string): Promise<void> {
    const w = this.w;
    const cle = ouverte === undefined ? w.choisir([...this.page.formes.keys()]) : ouverte;
    if (!cle || !this.page.formes.has(cle)) return;
    const f = this.page.formes.get(cle)!;
    this.page.formes.delete(cle);
    const table = cle.slice(0, cle.indexOf(':'));
    const jeton = w.filiation.nouveauJeton(jetonDe(f), 'proprietaire');
    activer(w.ctxA);
    const presente = (await this.page.m.base.lireFiche(table, f.id)) !== undefined;
    const r = await this.page.m.mutations.enregistrerAvecConflit({
      table,
      fiche: valeursFormulaire(f, jeton),
      versionBase: Number(f.version_enregistrement) || 0,
      opBase: typeof f.op_uuid === 'string' ? f.op_uuid : undefined,
      acteur: PROPRIETAIRE,
    });
    w.noter(
      `propriétaire enregistre ${cle} ${jeton} sur v${f.version_enregistrement} → ${r.ok ? 'ok' : r.conflit ? 'conflit' : r.message}`,
    );
    const enregistrement = {
      cle,
      jeton,
      op: r.fiche?.op_uuid ?? '',
      issue: r.ok ? ('ok' as const) : r.conflit ? ('conflit' as const) : ('refus' as const),
      etape: w.etape,
    };
    w.enregistrementsProprietaire.push(enregistrement);
    w.invariants.verifierEnregistrementDuFormulaire(enregistrement, presente);
    if (r.ok) this.page.m.relais.apresModificationFiche();
    // The cycle that follows a save runs a little later: a phone may act in between.
    if (w.rnd() < 0.7) await this.viderDemandes();
  }

  /**
   * A second tab of the owner's page, on the same database: it opens a record's form and saves
   * it, now or while the first tab's cycle has pulled and not yet applied, then closes.
   */
  async enregistrerDansUnAutreOnglet(pendantUnCycle: boolean): Promise<void> {
    const w = this.w;
    const enregistrer = async (): Promise<void> => {
      activer(w.ctxA);
      const m = await chargerModules();
      m.base.base().use(w.ecritures.middleware());
      const [table, f] = w.choisir(await fichesDe(m, w.ctxA)) ?? [];
      if (table && f) {
        const cle = `${table}:${f.id}`;
        const jeton = w.filiation.nouveauJeton(jetonDe(f), 'proprietaire');
        activer(w.ctxA);
        const r = await m.mutations.enregistrerAvecConflit({
          table,
          fiche: valeursFormulaire(f, jeton),
          versionBase: Number(f.version_enregistrement) || 0,
          opBase: typeof f.op_uuid === 'string' ? f.op_uuid : undefined,
          acteur: PROPRIETAIRE,
        });
        w.noter(
          `second onglet du propriétaire enregistre ${cle} ${jeton} sur v${f.version_enregistrement} → ${r.ok ? 'ok' : r.conflit ? 'conflit' : r.message}`,
        );
        // The conflict of a save is shown in the tab that made it, and that tab closes now.
        w.enregistrementsProprietaire.push({
          cle,
          jeton,
          op: r.fiche?.op_uuid ?? '',
          issue: r.ok ? 'ok' : r.conflit ? 'conflit' : 'refus',
          etape: w.etape,
        });
      }
      m.base.fermerBase();
      activer(w.ctxA);
    };
    if (!pendantUnCycle) {
      await enregistrer();
      return;
    }
    w.entreTirageEtConfirmation = enregistrer;
    await this.cycle();
    w.entreTirageEtConfirmation = null;
  }

  /**
   * The owner's two tabs pull at once: between the first tab's pull and its storing of the
   * pulled changes, the second tab runs a whole cycle on the same changes, then the owner acts
   * in it on the record `cle` the pull brought: deletes it, or saves its form over it. The first
   * tab then stores and applies the same changes in turn: what this device already applied
   * must not be written again over what the owner did since.
   */
  async cycleDansDeuxOnglets(cle: string | null): Promise<void> {
    const w = this.w;
    w.entreTirageEtConfirmation = async () => {
      activer(w.ctxA);
      const m = await chargerModules();
      m.base.base().use(w.ecritures.middleware());
      const cycle = new m.cycle.CyclePartage(m.cycle.dependancesHote, {});
      await cycle.tirerEtAppliquer(false);
      w.noter('second onglet du propriétaire : cycle entier pendant le tirage du premier');
      const fiches = await fichesDe(m, w.ctxA);
      const [table, f] = fiches.find(([t, x]) => `${t}:${x.id}` === cle) ?? w.choisir(fiches) ?? [];
      if (table && f) {
        const cleFiche = `${table}:${f.id}`;
        activer(w.ctxA);
        if (w.rnd() < 0.5) {
          const r = await m.mutations.supprimerAvecConflit(suppression(table, f, PROPRIETAIRE));
          w.noter(`second onglet du propriétaire supprime ${cleFiche.slice(0, table.length + 9)} → ${r.ok}`);
          if (r.ok) w.filiation.noterSuppression(cleFiche, jetonDe(f));
        } else {
          const jeton = w.filiation.nouveauJeton(jetonDe(f), 'proprietaire');
          const r = await m.mutations.enregistrerAvecConflit({
            table,
            fiche: valeursFormulaire(f, jeton),
            versionBase: Number(f.version_enregistrement) || 0,
            opBase: typeof f.op_uuid === 'string' ? f.op_uuid : undefined,
            acteur: PROPRIETAIRE,
          });
          w.noter(
            `second onglet du propriétaire enregistre ${cleFiche} ${jeton} sur v${f.version_enregistrement} → ${r.ok ? 'ok' : r.conflit ? 'conflit' : r.message}`,
          );
          w.enregistrementsProprietaire.push({
            cle: cleFiche,
            jeton,
            op: r.fiche?.op_uuid ?? '',
            issue: r.ok ? 'ok' : r.conflit ? 'conflit' : 'refus',
            etape: w.etape,
          });
        }
      }
      m.base.fermerBase();
      activer(w.ctxA);
    };
    await this.cycle();
    w.entreTirageEtConfirmation = null;
    this.page.m.relais.apresModificationFiche();
    await this.viderDemandes();
  }

  async creerFiche(): Promise<void> {
    const w = this.w;
    const table = w.choisir(TABLES)!;
    const jeton = w.filiation.nouveauJeton(null, 'proprietaire');
    activer(w.ctxA);
    const r = await this.page.m.mutations.enregistrerAvecConflit({
      table,
      fiche: { sim_jeton: jeton, libelle: `fiche ${jeton}`, est_exemple: false },
      acteur: PROPRIETAIRE,
    });
    w.noter(`propriétaire crée ${table}:${r.fiche?.id.slice(0, 8)} ${jeton}`);
    if (r.ok) this.page.m.relais.apresModificationFiche();
    if (w.rnd() < 0.7) await this.viderDemandes();
  }

  async supprimerFiche(): Promise<void> {
    const w = this.w;
    const [table, f] = w.choisir(await fichesDe(this.page.m, w.ctxA)) ?? [];
    if (!table || !f) return;
    activer(w.ctxA);
    const r = await this.page.m.mutations.supprimerAvecConflit(suppression(table, f, PROPRIETAIRE));
    w.noter(`propriétaire supprime ${table}:${f.id.slice(0, 8)} → ${r.ok}`);
    if (r.ok) {
      w.filiation.noterSuppression(`${table}:${f.id}`, jetonDe(f));
      this.page.m.relais.apresModificationFiche();
    }
    await this.viderDemandes();
  }

  async creerCompte(role: CompteSim['role']): Promise<void> {
    const w = this.w;
    const n = w.comptes.length + 1;
    const identifiant = `collab${n}`;
    activer(w.ctxA);
    const r = await this.page.m.comptes.creerCollaborateur(
      { nomComplet: `Collaborateur ${n}`, identifiant, pin: '135790', motDePasse: 'initial1', telephoneWhatsapp: '', role },
      PROPRIETAIRE.identifiant,
      'http://127.0.0.1',
    );
    if (!r.ok) throw new Error(`création du compte refusée : ${r.message}`);
    w.comptes.push({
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

  async nouvelleInvitation(c: CompteSim): Promise<void> {
    activer(this.w.ctxA);
    const comptes = await this.page.m.base.base().comptes.toArray();
    const compte = comptes.find((x) => x.id === c.id);
    if (!compte) return;
    const r = await this.page.m.comptes.inviterDeNouveau(compte as never, 'http://127.0.0.1');
    c.code = r.invitation.code;
    await this.viderDemandes();
  }

  async revoquerOuRetablir(): Promise<void> {
    const w = this.w;
    const c = w.choisir(w.comptes);
    if (!c) return;
    activer(w.ctxA);
    const message = await this.page.m.comptes.definirActivation(c.id, !c.actif, PROPRIETAIRE.identifiant);
    if (message !== null) c.actif = !c.actif;
    w.noter(`propriétaire ${c.actif ? 'rétablit' : 'révoque'} ${c.identifiant}`);
    await this.viderDemandes();
  }

  async revoquerAppareil(): Promise<void> {
    const w = this.w;
    activer(w.ctxA);
    const sessions = this.page.m.relais.etatPartage().sessions as { token?: string; identifiant?: string; device_label?: string }[];
    const s = w.choisir(
      sessions.filter((x) => typeof x.token === 'string').sort((a, b) => String(a.identifiant).localeCompare(String(b.identifiant))),
    );
    if (!s) return;
    await this.page.m.commandes
      .revoquerAppareil(PROPRIETAIRE.identifiant, {
        token: s.token!,
        identifiant: s.identifiant ?? '',
        nom_complet: '',
        role: '',
        device_label: s.device_label ?? '',
        derniere_activite_ms: 0,
      })
      .catch(() => undefined);
    w.noter(`propriétaire révoque l'appareil de ${s.identifiant}`);
  }

  async redemarrerPartage(): Promise<void> {
    const w = this.w;
    activer(w.ctxA);
    if (this.page.m.relais.etatPartage().actif) await this.activerPartage();
    if (w.rnd() < 0.5) await w.hote.avancerHorloge(1000 + w.hasard(20_000));
    await this.activerPartage();
  }

  planifierMort(avecHote: boolean): void {
    this.page.reste = 1 + this.w.hasard(8);
    this.page.avecHote = avecHote;
  }
}
