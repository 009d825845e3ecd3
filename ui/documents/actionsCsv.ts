// The module screen's CSV actions: the shown list saved as a file through the host, and a
// chosen file's rows saved as new records through the screen's own save path.
import { enregistrerFichier, texteVersBase64 } from '../bridge';
import type { ActionsDocumentsModule } from './actionsDocuments';
import { messageExportCsv, nomFichierCsv, texteCsv, TYPE_MIME_CSV } from './csvExport';
import { enregistrerLignes, messageBilanImport } from './csvImport';
import { lireFichierCsv } from './csvLecture';
import { finPhase, suivrePhases } from '../core/phases';

export const actionsCsv: Required<Pick<ActionsDocumentsModule, 'exporterCsv' | 'importerCsv'>> = {
  async exporterCsv(ctx, fiches) {
    if (fiches.length === 0) return;
    const resultat = await enregistrerFichier({
      nomFichier: nomFichierCsv(ctx.module),
      typeMime: TYPE_MIME_CSV,
      contenuBase64: texteVersBase64(texteCsv(ctx.module, fiches)),
      ouvrirApres: false,
    });
    ctx.message(messageExportCsv(resultat.ok, fiches.length, resultat.message));
  },

  async importerCsv(ctx, fichier, destination) {
    const lecture = await lireFichierCsv(ctx.module, fichier);
    if (!lecture.ok) {
      ctx.message(lecture.message);
      return null;
    }
    // The previous message goes while the progress shows.
    ctx.message('');
    const phases = suivrePhases('import:', 'lot:');
    try {
      const bilan = await enregistrerLignes(ctx.module, lecture.lignes, destination);
      const debutFin = performance.now();
      await destination.terminer?.();
      finPhase('import:fin', debutFin);
      ctx.message(messageBilanImport(bilan, lecture.lignes));
      return bilan.enregistrees;
    } finally {
      phases.fin();
    }
  },
};
