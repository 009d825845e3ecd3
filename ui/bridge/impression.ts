// Printing a document: the Android print service for the PDF, else the HTML print page.
import { imprimerHtmlDansCadre } from './cadreImpression';
import { pluginAndroid, texteErreur, type Orientation } from './hote';
import {
  MSG_APERCU_IMPRESSION_ENVOYE,
  MSG_ECHEC_IMPRESSION_ANDROID,
  MSG_FENETRE_IMPRESSION,
  MSG_IMPRESSION_IMPOSSIBLE,
  msgImpressionAndroid,
} from './messages';
import type { ResultatPont } from './resultat';

export interface DocumentAImprimer {
  pdfBase64: string;
  /** The same document as a complete HTML page. */
  html: string;
  nomTache: string;
  orientation?: Orientation;
}

export async function imprimer(documentAImprimer: DocumentAImprimer): Promise<ResultatPont> {
  const { pdfBase64, html, nomTache, orientation = 'portrait' } = documentAImprimer;

  const android = pluginAndroid();
  if (android?.printPdf) {
    try {
      await android.printPdf({
        filename: `print-${Date.now()}.pdf`,
        base64: pdfBase64,
        jobName: nomTache,
        orientation,
      });
      return { ok: true, message: msgImpressionAndroid(orientation === 'landscape') };
    } catch (erreur) {
      return { ok: false, message: MSG_ECHEC_IMPRESSION_ANDROID + texteErreur(erreur) };
    }
  }

  try {
    const issue = imprimerHtmlDansCadre(html);
    return {
      ok: true,
      message: issue === 'cadre' ? MSG_APERCU_IMPRESSION_ENVOYE : MSG_FENETRE_IMPRESSION,
    };
  } catch (erreur) {
    return { ok: false, message: MSG_IMPRESSION_IMPOSSIBLE + texteErreur(erreur) };
  }
}
