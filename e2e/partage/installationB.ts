// The second installation: an office that edits on its own and exchanges sync packets with the
// owner, both ways, and settles the conflicts its imports raise.
import { activer } from './contexte';
import { fichesDe, INSTALLATION_B, jetonDe, PROPRIETAIRE, suppression, TABLES, valeursFormulaire, type Monde } from './monde';
import { chargerModules, type Modules } from './modules';
import { reglerConflits } from './reglementConflits';

export class InstallationB {
  m!: Modules;

  constructor(private readonly w: Monde) {}

  async charger(): Promise<void> {
    activer(this.w.ctxB);
    this.m = await chargerModules();
    this.m.base.base();
  }

  /**
   * Edits (now and then deletes) a record: the one named by `voulue` when B holds it, deleted
   * with the chance `chanceSuppression`; else one at random, or a new one.
   */
  async editer(voulue?: string, chanceSuppression = 0.15): Promise<void> {
    const w = this.w;
    const fiches = await fichesDe(this.m, w.ctxB);
    const choisie = voulue === undefined ? w.choisir(fiches) : fiches.find(([t, x]) => `${t}:${x.id}` === voulue);
    if (voulue !== undefined && !choisie) return;
    const f = choisie?.[1];
    const table = choisie?.[0] ?? w.choisir(TABLES)!;
    activer(w.ctxB);
    if (f && w.rnd() < chanceSuppression) {
      const r = await this.m.mutations.supprimerAvecConflit(suppression(table, f, INSTALLATION_B));
      w.noter(`installation B supprime ${table}:${f.id.slice(0, 8)}`);
      if (r.ok) w.filiation.noterSuppression(`${table}:${f.id}`, jetonDe(f));
      return;
    }
    const jeton = w.filiation.nouveauJeton(f ? jetonDe(f) : null, 'bureau_annexe');
    const fiche = f ? valeursFormulaire(f, jeton) : { sim_jeton: jeton, libelle: `fiche ${jeton}`, est_exemple: false };
    const r = await this.m.mutations.enregistrerAvecConflit({
      table,
      fiche,
      versionBase: f ? Number(f.version_enregistrement) : 0,
      opBase: typeof f?.op_uuid === 'string' ? f.op_uuid : undefined,
      acteur: INSTALLATION_B,
    });
    w.noter(`installation B ${f ? 'modifie' : 'crée'} ${table}:${(r.fiche?.id ?? '').slice(0, 8)} ${jeton} → ${r.ok ? 'ok' : r.message}`);
  }

  async paquetVersProprietaire(): Promise<void> {
    const w = this.w;
    const proprietaire = w.proprietaire;
    activer(w.ctxB);
    // A packet replaces a record only where B had seen its current content: nothing excuses a
    // higher version number alone, which two installations count each on its own.
    const paquet = JSON.parse(JSON.stringify(await this.m.paquet.construirePaquet())) as unknown;
    activer(w.ctxA);
    const r = await proprietaire.page.m.paquet.importerPaquet(paquet, PROPRIETAIRE);
    w.noter(`paquet B → propriétaire : ${r.message}`);
    if (r.ok) proprietaire.page.m.relais.apresModificationFiche();
    await proprietaire.viderDemandes();
  }

  async recevoirPaquetDuProprietaire(): Promise<void> {
    const w = this.w;
    activer(w.ctxA);
    const paquet = JSON.parse(JSON.stringify(await w.proprietaire.page.m.paquet.construirePaquet())) as unknown;
    activer(w.ctxB);
    const r = await this.m.paquet.importerPaquet(paquet, INSTALLATION_B);
    w.noter(`paquet propriétaire → B : ${r.message}`);
  }

  async reglerConflits(): Promise<void> {
    activer(this.w.ctxB);
    await reglerConflits(
      this.w,
      this.m,
      'installation B',
      async (c, choix) => (await this.m.resolution.resoudreConflit(c, choix, INSTALLATION_B)).ok,
      (c) => this.m.base.base().tableModule(c.table).get(c.id),
    );
  }
}
