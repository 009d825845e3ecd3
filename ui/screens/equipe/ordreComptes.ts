// The order the accounts table lists accounts in: the owner first, then the collaborators by
// name as a person reads them (accents and case aside), whatever order the store keeps.
import type { Compte } from '../../security/compte';
import { estProprietaire } from '../../team/roles';

const COLLATION = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

const nomDe = (c: Pick<Compte, 'nom_complet' | 'identifiant'>): string => (c.nom_complet || c.identifiant).trim();

export function ordonnerComptes<C extends Pick<Compte, 'role' | 'nom_complet' | 'identifiant'>>(comptes: readonly C[]): C[] {
  return [...comptes].sort(
    (a, b) =>
      Number(estProprietaire(b)) - Number(estProprietaire(a)) ||
      COLLATION.compare(nomDe(a), nomDe(b)) ||
      COLLATION.compare(a.identifiant, b.identifiant),
  );
}
