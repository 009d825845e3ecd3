// The settings screen's save of the identity: the core stores it, the team exchange follows,
// and the screen shows the storage's reason or its own message.
import { enregistrerStructure as enregistrerEtJournaliser } from '../../core/enregistrementStructure';
import type { Structure } from '../../core/structure';
import { apresEnregistrementParametres } from '../../team/relaisPartage';
import { MSG_IDENTITE_ENREGISTREE } from './textesParametres';

export interface IssueEnregistrement {
  ok: boolean;
  message: string;
}

export async function enregistrerStructure(
  identite: Structure,
  identifiant: string | undefined,
  message: string = MSG_IDENTITE_ENREGISTREE,
): Promise<IssueEnregistrement> {
  const erreur = await enregistrerEtJournaliser(identite, identifiant, apresEnregistrementParametres);
  return erreur === null ? { ok: true, message } : { ok: false, message: erreur };
}
