// Loading and clearing the sample records of the catalogue without touching real data.
import { ajouterEntreeJournal } from './journal';
import { base } from './base';
import { appliquerCalculs, CATALOGUE } from './catalogue';
import { exigerEcriture } from './droits';
import type { Acteur, Fiche } from './fiche';

export const CIBLE_TOUS_MODULES = 'tous_modules';

/** `ex-` + module id + "-" + rank counted from 1 (ex-module1-1). */
export const idExemple = (moduleId: string, rang: number): string => `ex-${moduleId}-${rang}`;

/**
 * Creates every sample record whose id is not in its store yet (edited or not), with computed
 * fields calculated; then one `GENERATION_EXEMPLES` entry. Returns the number created.
 */
export async function chargerExemples(acteur: Acteur): Promise<number> {
  exigerEcriture(acteur);
  const db = base();
  const maintenant = new Date().toISOString();
  let crees = 0;
  for (const module of CATALOGUE) {
    const store = db.tableModule(module.table);
    for (const [i, valeurs] of module.exemples.entries()) {
      const id = idExemple(module.id, i + 1);
      if (await store.get(id)) continue;
      const fiche: Fiche = {
        ...appliquerCalculs(module, valeurs),
        id,
        op_uuid: `op-${id}`,
        version_enregistrement: 1,
        cree_le: maintenant,
        modifie_le: maintenant,
        est_exemple: true,
        est_formation: false,
      };
      await store.put(fiche);
      crees++;
    }
  }
  await ajouterEntreeJournal(acteur.identifiant, 'GENERATION_EXEMPLES', CIBLE_TOUS_MODULES, `nb=${crees}`);
  return crees;
}

/** Deletes every record still marked as a sample (no deletion markers), then one `EFFACEMENT_EXEMPLES` entry. */
export async function effacerExemples(acteur: Acteur): Promise<number> {
  exigerEcriture(acteur);
  const db = base();
  let total = 0;
  for (const module of CATALOGUE) {
    const store = db.tableModule(module.table);
    const ids = (await store.toArray()).filter((f) => f.est_exemple === true).map((f) => f.id);
    await store.bulkDelete(ids);
    total += ids.length;
  }
  await ajouterEntreeJournal(acteur.identifiant, 'EFFACEMENT_EXEMPLES', CIBLE_TOUS_MODULES, `nb=${total}`);
  return total;
}
