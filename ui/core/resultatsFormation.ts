// Training results in the `formation` store, one per learner and module, and the count of
// training records of a module.
import { base } from './base';
import type { DescripteurModule } from './catalogue';
import {
  cleResultat,
  lireResultat,
  noterEvaluation,
  type IssueCorrection,
  type ReponsesEvaluation,
  type ResultatFormation,
} from './formation';

/** The learner's results by module id; unreadable entries are left out. */
export async function lireResultatsApprenant(apprenant: string): Promise<Record<string, ResultatFormation>> {
  const bruts = await base().formation.where('apprenant_id').equals(apprenant).toArray();
  const resultats: Record<string, ResultatFormation> = {};
  for (const brut of bruts) {
    const r = lireResultat(brut);
    if (r && r.apprenant_id === apprenant) resultats[r.module_id] = r;
  }
  return resultats;
}

/**
 * Marks an evaluation and stores the result, reading the previous one in the same
 * transaction so that two markings in a row never lose the better mark. Incomplete answers
 * store nothing.
 */
export async function corrigerEvaluation(
  module: DescripteurModule,
  reponses: ReponsesEvaluation,
  apprenant: string,
  maintenant: Date = new Date(),
): Promise<IssueCorrection> {
  const db = base();
  return db.transaction('rw', db.formation, async () => {
    const precedent = lireResultat(await db.formation.get(cleResultat(apprenant, module.id)));
    const issue = noterEvaluation(module, apprenant, reponses, precedent, maintenant);
    if (issue.ok) await db.formation.put({ ...issue.resultat });
    return issue;
  });
}

/** Training records of the module's table, every learner's together. */
export async function compterFichesFormation(module: DescripteurModule): Promise<number> {
  return base()
    .tableModule(module.table)
    .filter((f) => f.est_formation === true)
    .count();
}
