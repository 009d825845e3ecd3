// What a role may do on the module screen, and the refusal each attempt gets.
import { MESSAGE_ECRITURE_REFUSEE, MESSAGE_SUPPRESSION_REFUSEE } from '../../core/droits';
import type { PermissionsRole } from '../../team/roles';

export type ActionModule = 'creer' | 'modifier' | 'enregistrer' | 'supprimer' | 'importer';

export const REFUS: Readonly<Record<ActionModule, string>> = {
  creer: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modifier: "Rôle Lecteur : la modification n'est pas autorisée.",
  enregistrer: MESSAGE_ECRITURE_REFUSEE,
  supprimer: MESSAGE_SUPPRESSION_REFUSEE,
  importer: 'Rôle Lecteur : import CSV refusé.',
};

/** The refusal message, or null when the role may do it. */
export function refus(action: ActionModule, droits: Pick<PermissionsRole, 'peutEcrire' | 'peutSupprimer'>): string | null {
  const permis = action === 'supprimer' ? droits.peutSupprimer : droits.peutEcrire;
  return permis ? null : REFUS[action];
}
