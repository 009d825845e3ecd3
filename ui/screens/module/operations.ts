// What the module screen needs from the record operations. The owner's device uses the
// local database; a collaborator's browser sends each change to the owner's device.
import type { DescripteurModule, SensTri } from '../../core/catalogue';
import type { Fiche, ValeursFiche } from '../../core/fiche';

export interface ResultatEnregistrement {
  ok: boolean;
  fiche?: Fiche;
  message?: string;
  conflit?: boolean;
  horsLigne?: boolean;
}

export interface ResultatSuppression {
  ok: boolean;
  message?: string;
}

export interface CriteresListe {
  recherche: string;
  filtreStatut: string;
  tri: { colonne: string; sens: SensTri } | null;
}

export interface OperationsModule {
  charger(module: DescripteurModule): Promise<Fiche[]>;
  enregistrer(module: DescripteurModule, valeurs: ValeursFiche, versionBase: number | null): Promise<ResultatEnregistrement>;
  supprimer(module: DescripteurModule, ids: string[]): Promise<ResultatSuppression>;
  /** Search, status filter and sort, in that order, over a loaded list. */
  lister(module: DescripteurModule, fiches: readonly Fiche[], criteres: CriteresListe): Fiche[];
  /** Field messages of a form about to be saved (empty when it may be saved). */
  verifierFormulaire(module: DescripteurModule, valeurs: ValeursFiche): Record<string, string>;
  /** The records the indicators are computed over. */
  baseIndicateurs(fiches: readonly Fiche[]): Fiche[];
}
