// What the module screen needs from the record operations. The owner's device uses the
// local database; a collaborator's browser sends each change to the owner's device.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche, ValeursFiche } from '../../core/fiche';
import type { ResultatLot } from '../../core/enregistrementNouvellesFiches';
import type { ResultatEnregistrement, ResultatSuppression } from '../../core/mutations';

export type { ResultatEnregistrement, ResultatSuppression };

export interface OperationsModule {
  charger(module: DescripteurModule): Promise<Fiche[]>;
  /** The form save: role, field checks, then the save itself. */
  enregistrerFormulaire(module: DescripteurModule, valeurs: ValeursFiche, ficheEditee: Fiche | null): Promise<ResultatEnregistrement>;
  /** Saves one new record as given, without the form's field checks (a CSV row). */
  enregistrer(module: DescripteurModule, valeurs: ValeursFiche): Promise<ResultatEnregistrement>;
  /** Saves new records as given, in order, in as few writes as the device allows (CSV rows); says how many were saved and why the others were not. */
  enregistrerLot(module: DescripteurModule, valeurs: readonly ValeursFiche[]): Promise<ResultatLot>;
  /** Deletes the records as they were seen (id and version). */
  supprimer(module: DescripteurModule, fiches: readonly Fiche[]): Promise<ResultatSuppression>;
}
