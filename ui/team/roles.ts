// The roles a collaborator account may be given, as the team screen offers them. What each
// role may do lives in the core's rights module.
import type { CodeRole } from '../core/droits';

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
