// Refusals of record changes the acting account's role does not allow.
import type { Acteur } from './fiche';
import { permissionsRole, type Permissions } from './permissions';

export const MESSAGE_ECRITURE_REFUSEE = 'Rôle Lecteur : enregistrement refusé (lecture seule).';
export const MESSAGE_SUPPRESSION_REFUSEE = "Votre rôle ne permet pas la suppression d'enregistrements.";

/** Raised when the acting account's role lacks the right for a change; its message is the screen's text. */
export class RefusDroit extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RefusDroit';
  }
}

export function peut(acteur: Acteur, droit: keyof Permissions): boolean {
  return permissionsRole(acteur.role)[droit];
}

export function exigerEcriture(acteur: Acteur): void {
  if (!peut(acteur, 'peutEcrire')) throw new RefusDroit(MESSAGE_ECRITURE_REFUSEE);
}

export function exigerSuppression(acteur: Acteur): void {
  if (!peut(acteur, 'peutSupprimer')) throw new RefusDroit(MESSAGE_SUPPRESSION_REFUSEE);
}
