// Account roles and what each may do. Screens ask these flags, never the role code.
// The table itself lives with the record operations, which enforce it too; this is the
// entry point for screens and team features.
import { LIBELLES_ROLES, permissionsRole, type CodeRole, type Permissions } from '../core/permissions';

export { permissionsRole, LIBELLES_ROLES };
export type { CodeRole };
export type PermissionsRole = Permissions;

/** The roles a collaborator account may be given, in the order the team screen offers them. */
export const ROLES_COLLABORATEUR: readonly CodeRole[] = ['gestionnaire', 'operateur', 'lecteur'];
export const ROLE_COLLABORATEUR_DEFAUT: CodeRole = 'operateur';

/** How the creation form offers each collaborator role. */
export const OPTIONS_ROLE_COLLABORATEUR: Readonly<Partial<Record<CodeRole, string>>> = {
  gestionnaire: 'Gestionnaire (écriture + suppression + audit)',
  operateur: 'Opérateur (saisie, sans suppression)',
  lecteur: 'Lecteur (consultation seule)',
};

/** The owner account: shown as master and never revoked. */
export const estProprietaire = (c: { role: unknown }): boolean => c.role === 'proprietaire';

/** The role's French label; an unknown code is labelled as the reader it is treated as. */
export function libelleRole(role: unknown): string {
  return typeof role === 'string' && Object.hasOwn(LIBELLES_ROLES, role)
    ? LIBELLES_ROLES[role as CodeRole]
    : LIBELLES_ROLES.lecteur;
}
