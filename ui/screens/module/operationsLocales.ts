// The record operations of the module screen on top of the records core: the local
// database for the owner's device and training mode, the pulled tables otherwise.
import type { DescripteurModule } from '../../core/catalogue';
import type { Acteur, Fiche } from '../../core/fiche';
import { verifierFormulaire } from '../../core/formulaire';
import { enregistrerFiche, supprimerFiches } from '../../core/enregistrements';
import { appliquerVue, baseIndicateurs, chargerListe, type TablesTirees } from '../../core/liste';
import type { OperationsModule } from './operations';

export interface ContexteOperations {
  acteur: Acteur;
  formation: boolean;
  tablesTirees?: TablesTirees;
}

const messageErreur = (e: unknown): string => (e instanceof Error ? e.message : String(e));

export function operationsLocales(ctx: ContexteOperations): OperationsModule {
  return {
    charger: (module) => chargerListe(module, ctx.formation, ctx.tablesTirees),
    async enregistrer(module, valeurs) {
      try {
        const fiche = await enregistrerFiche(module.table, valeurs, ctx.acteur, ctx.formation);
        return { ok: true, fiche };
      } catch (e) {
        return { ok: false, message: messageErreur(e) };
      }
    },
    async supprimer(module, ids) {
      try {
        await supprimerFiches(module.table, ids, ctx.acteur);
        return { ok: true };
      } catch (e) {
        return { ok: false, message: messageErreur(e) };
      }
    },
    lister: (module: DescripteurModule, fiches: readonly Fiche[], c) =>
      appliquerVue(fiches, module, { filtreStatut: c.filtreStatut, recherche: c.recherche, tri: c.tri ?? undefined }),
    verifierFormulaire,
    baseIndicateurs: (fiches) => baseIndicateurs(fiches),
  };
}
