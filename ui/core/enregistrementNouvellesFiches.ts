// Saving many new records at once (an import's rows): one transaction on the owner's device or
// in training mode, the changes sent one after the other, in order, on a collaborator's browser.
import { peut } from './droits';
import { raisonEchecEcriture } from './echecStockage';
import { enregistrerFichesParLot } from './enregistrementsParLots';
import type { Acteur, ValeursFiche } from './fiche';
import { enregistrerAvecConflit, type EnvoyerMutation, type ResultatEnregistrement } from './mutations';

export interface OptionsLot {
  table: string;
  fiches: readonly ValeursFiche[];
  acteur: Acteur;
  formation?: boolean;
  /** Given on a collaborator's browser: sends the changes to the owner's device. */
  envoyerMutation?: EnvoyerMutation;
}

/** How many records of a batch were saved, and why the others were not (the first reason met). */
export interface ResultatLot {
  enregistrees: number;
  raison?: string;
}

/** Why one record's save failed: the storage's own cause when the device refused the write. */
const raisonRefus = (r: ResultatEnregistrement): string | undefined => (r.erreur !== undefined ? raisonEchecEcriture(r.erreur) : r.message);

/**
 * Saves the records and says how many were saved (a change queued while offline counts).
 * Locally the batch is one transaction; when it fails, each record is saved on its own so that
 * one bad record costs only itself. Remotely, each change waits for the previous answer (the
 * owner's device applies them in arrival order); only the last one of the batch brings the
 * owner's fresh data back. Never rejects.
 */
export async function enregistrerNouvellesFiches(options: OptionsLot): Promise<ResultatLot> {
  const { table, fiches, acteur, envoyerMutation } = options;
  const formation = options.formation ?? false;
  if (fiches.length === 0 || !peut(acteur, 'peutEcrire')) return { enregistrees: 0 };
  if (!envoyerMutation || formation) {
    try {
      return { enregistrees: (await enregistrerFichesParLot(table, fiches, acteur, formation)).length };
    } catch {
      // Falls back to one transaction per record below.
    }
  }
  const resultat: ResultatLot = { enregistrees: 0 };
  for (let i = 0; i < fiches.length; i++) {
    const differer = i < fiches.length - 1;
    const envoi: EnvoyerMutation | undefined = envoyerMutation && ((m) => envoyerMutation(m, { differerRafraichissement: differer }));
    const r = await enregistrerAvecConflit({ table, fiche: fiches[i], acteur, formation, envoyerMutation: envoi });
    if (r.ok) resultat.enregistrees++;
    else resultat.raison ??= raisonRefus(r);
  }
  return resultat;
}
