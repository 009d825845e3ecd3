// Notices the phone's on-screen keyboard and marks the document root while it is open.

export const CLASSE_CLAVIER = 'mavelo-kb-open';
const TYPES_SANS_CLAVIER = new Set(['checkbox', 'range', 'file', 'radio', 'button', 'submit', 'reset']);

export function elementOuvreClavier(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea' || tag === 'select') return true;
  if (tag !== 'input') return false;
  const type = ((el as HTMLInputElement).type || 'text').toLowerCase();
  return !TYPES_SANS_CLAVIER.has(type);
}

export function clavierOuvert(args: {
  largeurFenetre: number;
  hauteurFenetre: number;
  hauteurVisible: number | null;
  elementActif: Element | null;
}): boolean {
  if (args.largeurFenetre >= 640) return false;
  if (args.hauteurVisible !== null && args.hauteurVisible < 0.78 * args.hauteurFenetre) return true;
  return elementOuvreClavier(args.elementActif);
}

/** Starts watching; returns the function that stops it. */
export function surveillerClavier(w: Window, surChangement?: (ouvert: boolean) => void): () => void {
  const racine = w.document.documentElement;
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const evaluer = () => {
    const ouvert = clavierOuvert({
      largeurFenetre: w.innerWidth,
      hauteurFenetre: w.innerHeight,
      hauteurVisible: w.visualViewport?.height ?? null,
      elementActif: w.document.activeElement,
    });
    if (racine.classList.contains(CLASSE_CLAVIER) !== ouvert) {
      racine.classList.toggle(CLASSE_CLAVIER, ouvert);
      surChangement?.(ouvert);
    }
  };
  const differer = () => {
    clearTimeout(minuterie);
    minuterie = setTimeout(evaluer, 40);
  };
  const immediat = () => {
    clearTimeout(minuterie);
    evaluer();
  };
  w.visualViewport?.addEventListener('resize', immediat);
  w.addEventListener('resize', immediat);
  w.addEventListener('focusin', immediat);
  w.addEventListener('focusout', differer);
  evaluer();
  return () => {
    clearTimeout(minuterie);
    w.visualViewport?.removeEventListener('resize', immediat);
    w.removeEventListener('resize', immediat);
    w.removeEventListener('focusin', immediat);
    w.removeEventListener('focusout', differer);
  };
}
