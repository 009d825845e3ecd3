// Account roles and what each may do. Screens ask these flags, never the role code.

export type CodeRole = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface PermissionsRole {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

interface DefinitionRole {
  code: CodeRole;
  libelle: string;
  permissions: PermissionsRole;
}

const DROITS = (
  peutEcrire: boolean,
  peutSupprimer: boolean,
  peutGererEquipe: boolean,
  peutGererParametres: boolean,
  peutVoirAudit: boolean,
): PermissionsRole => ({ peutEcrire, peutSupprimer, peutGererEquipe, peutGererParametres, peutVoirAudit });

export const ROLES: readonly DefinitionRole[] = [
  { code: 'proprietaire', libelle: 'Propriétaire', permissions: DROITS(true, true, true, true, true) },
  { code: 'gestionnaire', libelle: 'Gestionnaire', permissions: DROITS(true, true, false, false, true) },
  { code: 'operateur', libelle: 'Opérateur', permissions: DROITS(true, false, false, false, false) },
  { code: 'lecteur', libelle: 'Lecteur', permissions: DROITS(false, false, false, false, false) },
];

/** The roles a collaborator account may be given. */
export const ROLES_COLLABORATEUR: readonly CodeRole[] = ['gestionnaire', 'operateur', 'lecteur'];

function definition(role: string | null | undefined): DefinitionRole {
  // Any unknown code is treated as a reader.
  return ROLES.find((r) => r.code === role) ?? ROLES[3];
}

export function permissionsRole(role: string | null | undefined): PermissionsRole {
  return { ...definition(role).permissions };
}

export function libelleRole(role: string | null | undefined): string {
  return ROLES.find((r) => r.code === role)?.libelle ?? 'Lecteur';
}
