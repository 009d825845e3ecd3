// What the screen makes of a form save's answer.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche, ValeursFiche } from '../../core/fiche';
import { MESSAGE_NON_APPLIQUE } from '../../core/mutations';
import type { OperationsModule } from './operations';
import { refus } from '../../core/droits';

export type IssueDemandeEnregistrement =
  | { genre: 'refus'; message: string }
  | { genre: 'erreurs'; erreurs: Record<string, string> }
  | { genre: 'echec'; message: string; conflit: boolean }
  | { genre: 'succes'; message: string; fiche: Fiche | undefined };

export interface DemandeEnregistrement {
  module: DescripteurModule;
  valeurs: ValeursFiche;
  ficheEditee: Fiche | null;
  peutEcrire: boolean;
  operations: OperationsModule;
}

export async function demanderEnregistrement(d: DemandeEnregistrement): Promise<IssueDemandeEnregistrement> {
  const r0 = refus('enregistrer', { peutEcrire: d.peutEcrire, peutSupprimer: false });
  if (r0) return { genre: 'refus', message: r0 };
  const r = await d.operations.enregistrerFormulaire(d.module, d.valeurs, d.ficheEditee);
  if (r.erreurs && Object.keys(r.erreurs).length > 0) return { genre: 'erreurs', erreurs: r.erreurs };
  if (!r.ok) return { genre: 'echec', message: r.message || MESSAGE_NON_APPLIQUE, conflit: Boolean(r.conflit) };
  return { genre: 'succes', message: r.message ?? '', fiche: r.fiche };
}
