// The module screen's CSV tools: export of the shown list and import of a chosen file, one run
// at a time, with the import's progress.
import { useMemo, useState } from 'preact/hooks';
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import type { ActionsDocumentsModule, ContexteDocument } from '../../documents/actionsDocuments';
import type { PermissionsRole } from '../../team/roles';
import { fermerAuVerrou } from '../../core/fermetureAuVerrou';
import { uneALaFois } from '../../core/uneALaFois';
import { refus } from './droits';
import type { OperationsModule } from './operations';

export interface ProgressionCsv {
  faites: number;
  total: number;
}

export interface ContexteCsv {
  module: DescripteurModule;
  docs: ActionsDocumentsModule | null;
  ctxDoc: ContexteDocument;
  droits: Pick<PermissionsRole, 'peutEcrire' | 'peutSupprimer'>;
  operations: OperationsModule;
  /** Reloads the list and tells the application that data changed, once after an import's last row. */
  apresImport(): Promise<void>;
}

export function useCsvModule(ctx: ContexteCsv) {
  const [enCours, setEnCours] = useState(false);
  const [progression, setProgression] = useState<ProgressionCsv | null>(null);
  const unCsv = useMemo(() => uneALaFois(setEnCours), []);

  const exporter = (fiches: readonly Fiche[]) =>
    unCsv(async () => {
      await ctx.docs?.exporterCsv?.(ctx.ctxDoc, [...fiches]);
    });

  /** The file picker's change: the picker is cleared at once so that the same file can be chosen again. */
  const fichierChoisi = async (e: Event) => {
    const input = e.currentTarget as HTMLInputElement;
    const fichier = input.files?.[0];
    input.value = '';
    if (!fichier) return;
    const r = refus('importer', ctx.droits);
    if (r) {
      ctx.ctxDoc.message(r);
      return;
    }
    const importer = ctx.docs?.importerCsv;
    if (!importer) return;
    const { module, operations } = ctx;
    await unCsv(async () => {
      // Rows are saved under the signed-in account: a lock stops the import at the next row.
      let verrouille = false;
      const retirer = fermerAuVerrou(() => {
        verrouille = true;
      });
      try {
        await importer(ctx.ctxDoc, fichier, {
          enregistrer: async (valeurs) => (await operations.enregistrer(module, valeurs)).ok,
          progression: (faites, total) => setProgression({ faites, total }),
          terminer: ctx.apresImport,
          interrompu: () => verrouille,
        });
      } finally {
        retirer();
        setProgression(null);
      }
    });
  };

  return { enCours, progression, exporter, fichierChoisi };
}
