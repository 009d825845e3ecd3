// What each role may do. Screens ask the flags, never the role code.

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
