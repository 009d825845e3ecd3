// Saving the organisation identity: it becomes the one in use at once, then it is stored
// with its audit entry in one transaction, and the Wi-Fi snapshot follows when sharing is on.
// Saves run one after the other, so the last one made is the one kept.
import { base, CLE_STRUCTURE } from '../../core/base';
import { ajouterEntreeJournal } from '../../core/journal';
import type { Structure } from '../../core/structure';
import { definirStructureCourante } from '../../core/structureCourante';
import { apresEnregistrementParametres } from '../../team/relaisPartage';
import { ACTION_MAJ_PARAMETRES, CIBLE_STRUCTURE, IDENTIFIANT_SANS_COMPTE, MSG_IDENTITE_ENREGISTREE } from './textesParametres';

export interface IssueEnregistrement {
  ok: boolean;
  message: string;
}

let file: Promise<unknown> = Promise.resolve();

export function enregistrerStructure(
  identite: Structure,
  identifiant: string | undefined,
  message: string = MSG_IDENTITE_ENREGISTREE,
): Promise<IssueEnregistrement> {
  definirStructureCourante(identite);
  const travail = file.then(async (): Promise<IssueEnregistrement> => {
    try {
      const db = base();
      await db.transaction('rw', db.parametres, db.journal, async () => {
        await db.parametres.put({ cle: CLE_STRUCTURE, valeur: identite });
        await ajouterEntreeJournal(identifiant || IDENTIFIANT_SANS_COMPTE, ACTION_MAJ_PARAMETRES, CIBLE_STRUCTURE, String(identite.nomOrganisme ?? ''));
      });
    } catch (e) {
      return { ok: false, message: e instanceof Error ? e.message : String(e) };
    }
    apresEnregistrementParametres();
    return { ok: true, message };
  });
  file = travail;
  return travail;
}
