// Saving the organisation identity: it becomes the one in use at once, then it is stored
// with its audit entry in one transaction. Saves run one after the other, so the last one made
// is the one kept.
import { base, CLE_STRUCTURE } from './base';
import { ajouterEntreeJournal } from './journal';
import type { Structure } from './structure';
import { definirStructureCourante } from './structureCourante';

export const ACTION_MAJ_PARAMETRES = 'MAJ_PARAMETRES';
export const CIBLE_STRUCTURE = 'structure';
/** The journal's author when no account is signed in. */
export const IDENTIFIANT_SANS_COMPTE = 'proprietaire';

let file: Promise<unknown> = Promise.resolve();

/**
 * Resolves to null once the identity is stored, or to the storage's reason when it was not;
 * never rejects. `apresEcriture` runs only after a stored save, in the order the saves were made.
 */
export function enregistrerStructure(
  identite: Structure,
  identifiant: string | undefined,
  apresEcriture: () => void = () => undefined,
): Promise<string | null> {
  definirStructureCourante(identite);
  const travail = file.then(async (): Promise<string | null> => {
    try {
      const db = base();
      await db.transaction('rw', db.parametres, db.journal, async () => {
        await db.parametres.put({ cle: CLE_STRUCTURE, valeur: identite });
        await ajouterEntreeJournal(
          identifiant || IDENTIFIANT_SANS_COMPTE,
          ACTION_MAJ_PARAMETRES,
          CIBLE_STRUCTURE,
          String(identite.nomOrganisme ?? ''),
        );
      });
    } catch (e) {
      return e instanceof Error ? e.message : String(e);
    }
    apresEcriture();
    return null;
  });
  file = travail;
  return travail;
}
