// The form save sequence: role, checks, save, and what the screen does with the answer.
import type { DescripteurModule } from '../../core/catalogue';
import { appliquerCalculs } from '../../core/catalogue';
import type { Fiche, ValeursFiche } from '../../core/fiche';
import type { OperationsModule } from './operations';
import { REFUS } from './droits';

export type IssueSauvegarde =
  | { genre: 'refus'; message: string }
  | { genre: 'erreurs'; erreurs: Record<string, string> }
  | { genre: 'echec'; message: string; conflit: boolean }
  | { genre: 'succes'; message: string; fiche: Fiche | undefined };

export interface DemandeSauvegarde {
  module: DescripteurModule;
  valeurs: ValeursFiche;
  /** Edited record's id and version, or null for a new record. */
  edition: { id: string; version: number } | null;
  peutEcrire: boolean;
  operations: OperationsModule;
}

export async function sauvegarderFormulaire(d: DemandeSauvegarde): Promise<IssueSauvegarde> {
  if (!d.peutEcrire) return { genre: 'refus', message: REFUS.enregistrer };
  const valeurs = appliquerCalculs(d.module, d.valeurs);
  const erreurs = d.operations.verifierFormulaire(d.module, valeurs);
  if (Object.keys(erreurs).length > 0) return { genre: 'erreurs', erreurs };
  const fiche: ValeursFiche = { ...valeurs, est_exemple: false };
  if (d.edition) fiche.id = d.edition.id;
  else delete fiche.id;
  try {
    const r = await d.operations.enregistrer(d.module, fiche, d.edition ? d.edition.version : null);
    if (!r.ok) return { genre: 'echec', message: r.message || 'Enregistrement non appliqué.', conflit: Boolean(r.conflit) };
    const parDefaut = d.edition ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.';
    return { genre: 'succes', message: r.message || parDefaut, fiche: r.fiche };
  } catch (e) {
    // The database refused the write (quota, storage switched off): nothing was saved.
    const detail = e instanceof Error ? e.message : String(e);
    return { genre: 'echec', message: `Enregistrement non appliqué. ${detail}`.trim(), conflit: false };
  }
}
