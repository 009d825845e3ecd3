// Rendering PDF pages as images, which only the Android host can do.
import { pluginAndroid, texteErreur } from './hote';
import { MSG_ECHEC_RENDU_PDF, MSG_RENDU_PDF_INDISPONIBLE, MSG_RENDU_PDF_VIDE } from './messages';
import type { ResultatPont } from './resultat';

export const LARGEUR_RENDU_PDF_PAR_DEFAUT = 1200;

export function rendrePdfNatifDisponible(): boolean {
  return typeof pluginAndroid()?.renderPdfPages === 'function';
}

export async function rendrePagesPdf(pdfBase64: string, largeurMax: number = LARGEUR_RENDU_PDF_PAR_DEFAUT): Promise<ResultatPont> {
  const android = pluginAndroid();
  if (!android?.renderPdfPages) {
    return { ok: false, pages: [], message: MSG_RENDU_PDF_INDISPONIBLE };
  }
  try {
    const reponse = await android.renderPdfPages({ base64: pdfBase64, maxWidth: largeurMax });
    const pages = (Array.isArray(reponse?.pages) ? reponse.pages : [])
      .map((page) => page?.dataUrl)
      .filter((dataUrl): dataUrl is string => typeof dataUrl === 'string' && dataUrl !== '');
    return pages.length > 0 ? { ok: true, pages, message: '' } : { ok: false, pages, message: MSG_ECHEC_RENDU_PDF + MSG_RENDU_PDF_VIDE };
  } catch (erreur) {
    return { ok: false, pages: [], message: MSG_ECHEC_RENDU_PDF + texteErreur(erreur) };
  }
}
