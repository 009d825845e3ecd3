// The record operations of the module screen on top of the records core: the local
// database on the owner's device and in training mode, the owner's device otherwise.
import type { Acteur } from '../../core/fiche';
import { enregistrerNouvellesFiches } from '../../core/enregistrementNouvellesFiches';
import { chargerListe, type TablesTirees } from '../../core/liste';
import { enregistrerAvecConflit, enregistrerFormulaire, ficheVue, supprimerAvecConflit, type EnvoyerMutation } from '../../core/mutations';
import type { OperationsModule } from './operations';

export interface ContexteOperations {
  acteur: Acteur;
  formation: boolean;
  /** Collaborator's browser: the pulled tables as they are now, and the way to the owner's device. */
  tablesTirees?: () => TablesTirees | undefined;
  envoyerMutation?: EnvoyerMutation;
}

export function operationsLocales(ctx: ContexteOperations): OperationsModule {
  const distant = { formation: ctx.formation, envoyerMutation: ctx.envoyerMutation };
  return {
    charger: (module) => chargerListe(module, ctx.formation, ctx.tablesTirees?.()),
    enregistrerFormulaire: (module, valeurs, ficheEditee) =>
      enregistrerFormulaire({ module, valeurs, ficheEditee: ficheEditee ?? undefined, acteur: ctx.acteur, ...distant }),
    enregistrer: (module, valeurs) => enregistrerAvecConflit({ table: module.table, fiche: valeurs, acteur: ctx.acteur, ...distant }),
    enregistrerLot: (module, fiches) => enregistrerNouvellesFiches({ table: module.table, fiches, acteur: ctx.acteur, ...distant }),
    supprimer: (module, fiches) =>
      supprimerAvecConflit({ table: module.table, fiches: fiches.map(ficheVue), acteur: ctx.acteur, ...distant }),
  };
}
