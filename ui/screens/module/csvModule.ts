// The module screen's CSV tools: export of the shown list and import of a chosen file, one run
// at a time, with the import's progress.
import { useMemo, useRef, useState } from 'preact/hooks';
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import type { ActionsDocumentsModule, ContexteDocument } from '../../documents/actionsDocuments';
import { fermerAuVerrou } from '../../core/fermetureAuVerrou';
import { uneALaFois } from '../../core/uneALaFois';
import { refus, type Permissions } from '../../core/droits';
import type { OperationsModule } from './operations';

export interface ProgressionCsv {
  faites: number;
  total: number;
  /** "Annuler" was pressed: the import stops after the batch being saved. */
  arretDemande?: boolean;
}

export interface ContexteCsv {
  module: DescripteurModule;
  docs: ActionsDocumentsModule | null;
  ctxDoc: ContexteDocument;
  droits: Pick<Permissions, 'peutEcrire' | 'peutSupprimer'>;
  operations: OperationsModule;
  /** The module's records as listed now (automatic codes of imported rows avoid theirs). */
  fiches: readonly Fiche[];
  /** Reloads the list and tells the application that data changed, once after an import's last row. */
  apresImport(): Promise<void>;
}

export function useCsvModule(ctx: ContexteCsv) {
  const [enCours, setEnCours] = useState(false);
  const [progression, setProgression] = useState<ProgressionCsv | null>(null);
  const unCsv = useMemo(() => uneALaFois(setEnCours), []);
  const arreter = useRef<(() => void) | null>(null);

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
    const { module, operations, fiches } = ctx;
    await unCsv(async () => {
      // Rows are saved under the signed-in account: a lock, like "Annuler", stops the import
      // before the next batch; the batches already saved stay.
      let verrouille = false;
      let annule = false;
      let derniere: ProgressionCsv = { faites: 0, total: 0 };
      const retirer = fermerAuVerrou(() => {
        verrouille = true;
      });
      arreter.current = () => {
        annule = true;
        setProgression({ ...derniere, arretDemande: true });
      };
      try {
        await importer(ctx.ctxDoc, fichier, {
          enregistrerLot: (valeurs) => operations.enregistrerLot(module, valeurs),
          existantes: () => fiches,
          progression: (faites, total) => {
            derniere = { faites, total, arretDemande: annule };
            setProgression(derniere);
          },
          terminer: ctx.apresImport,
          interrompu: () => verrouille || annule,
        });
      } finally {
        arreter.current = null;
        retirer();
        setProgression(null);
      }
    });
  };

  /** "Annuler" beside the progress. */
  const annuler = () => arreter.current?.();

  return { enCours, progression, exporter, fichierChoisi, annuler };
}
