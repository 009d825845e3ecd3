// What each role may do, and the refusal each change gets when the role does not allow it.
// Screens ask the flags, never the role code; the record operations enforce the same table.
import type { Acteur } from './fiche';

export type CodeRole = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Permissions {
  readonly peutEcrire: boolean;
  readonly peutSupprimer: boolean;
  readonly peutGererEquipe: boolean;
  readonly peutGererParametres: boolean;
  readonly peutVoirAudit: boolean;
}

const LECTEUR: Permissions = {
  peutEcrire: false,
  peutSupprimer: false,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
};

const PERMISSIONS: Readonly<Record<string, Permissions>> = {
  proprietaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true },
  gestionnaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: true },
  operateur: { peutEcrire: true, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false },
  lecteur: LECTEUR,
};

export const LIBELLES_ROLES: Readonly<Record<CodeRole, string>> = {
  proprietaire: 'Propriétaire',
  gestionnaire: 'Gestionnaire',
  operateur: 'Opérateur',
  lecteur: 'Lecteur',
};

/** The five flags of a role; any unknown code gets the reader's flags. */
export function permissionsRole(role: unknown): Permissions {
  return typeof role === 'string' && Object.hasOwn(PERMISSIONS, role) ? PERMISSIONS[role] : LECTEUR;
}

/** The role's French label; an unknown code is labelled as the reader it is treated as. */
export function libelleRole(role: unknown): string {
  return typeof role === 'string' && Object.hasOwn(LIBELLES_ROLES, role) ? LIBELLES_ROLES[role as CodeRole] : LIBELLES_ROLES.lecteur;
}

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

/** What a user may attempt on a module screen. */
export type ActionModule = 'creer' | 'modifier' | 'enregistrer' | 'supprimer' | 'importer';

export const REFUS: Readonly<Record<ActionModule, string>> = {
  creer: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modifier: "Rôle Lecteur : la modification n'est pas autorisée.",
  enregistrer: MESSAGE_ECRITURE_REFUSEE,
  supprimer: MESSAGE_SUPPRESSION_REFUSEE,
  importer: 'Rôle Lecteur : import CSV refusé.',
};

/** The refusal message, or null when the role may do it. */
export function refus(action: ActionModule, droits: Pick<Permissions, 'peutEcrire' | 'peutSupprimer'>): string | null {
  const permis = action === 'supprimer' ? droits.peutSupprimer : droits.peutEcrire;
  return permis ? null : REFUS[action];
}
