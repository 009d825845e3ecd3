// Printing an HTML document from an invisible frame, with the whole page as fallback.
import { fermerAuVerrou } from '../core/fermetureAuVerrou';

const DELAI_AVANT_IMPRESSION_MS = 180;
const DELAI_AVANT_RETRAIT_MS = 3000;

export type IssueImpressionCadre = 'cadre' | 'page';

function imprimerLaPage(): void {
  window.print();
}

/**
 * Writes `html` into a hidden frame and prints it 180 ms later; the frame goes away
 * 3 s after that. Answers 'page' when the frame had no document and the whole page was
 * printed instead. Throws only when even the page's print dialog cannot be asked for.
 */
export function imprimerHtmlDansCadre(html: string): IssueImpressionCadre {
  let cadre: HTMLIFrameElement | null = null;
  try {
    cadre = document.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    Object.assign(cadre.style, {
      position: 'fixed',
      right: '0',
      bottom: '0',
      width: '0',
      height: '0',
      border: '0',
      visibility: 'hidden',
    });
    document.body.appendChild(cadre);

    const fenetre = cadre.contentWindow;
    const doc = fenetre?.document ?? cadre.contentDocument;
    if (!fenetre || !doc) {
      cadre.remove();
      imprimerLaPage();
      return 'page';
    }
    doc.open();
    doc.write(html);
    doc.close();

    const aRetirer = cadre;
    // The session locks before the frame is gone: the document is not printed (when the
    // dialog has not come up yet) and leaves the page at once.
    let minuterie = setTimeout(() => {
      try {
        fenetre.focus();
        fenetre.print();
      } catch {
        try {
          imprimerLaPage();
        } catch {
          // Nothing more can be done from a timer; the user may print again.
        }
      }
      minuterie = setTimeout(retirer, DELAI_AVANT_RETRAIT_MS);
    }, DELAI_AVANT_IMPRESSION_MS);
    const retirerDuVerrou = fermerAuVerrou(() => retirer());
    function retirer(): void {
      clearTimeout(minuterie);
      retirerDuVerrou();
      aRetirer.remove();
    }
    return 'cadre';
  } catch {
    try {
      cadre?.remove();
    } catch {
      // The frame may already be gone.
    }
    imprimerLaPage();
    return 'page';
  }
}
