// A modal surface holds the keyboard while it is up: it takes the focus as it opens, Tab and
// Shift+Tab go round its own controls, Escape closes it, and the control that opened it has
// the focus back when it goes. Dialogs opened over one another: only the topmost listens.
import { useLayoutEffect, useRef } from 'preact/hooks';
import type { RefObject } from 'preact';

const FOCALISABLES = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The controls Tab may reach inside `racine`, in document order. */
export function focalisables(racine: HTMLElement): HTMLElement[] {
  return [...racine.querySelectorAll<HTMLElement>(FOCALISABLES)].filter((e) => !e.hidden && e.getClientRects().length > 0);
}

/**
 * Where Tab goes from `actif` among `elements`: round from the last to the first and back, and
 * to the first (or last, backwards) from anywhere outside them. Null lets the browser move.
 */
export function suivantTab<T>(elements: readonly T[], actif: T | null, arriere: boolean): T | null {
  if (elements.length === 0) return null;
  const i = actif === null ? -1 : elements.indexOf(actif);
  if (i < 0) return arriere ? elements[elements.length - 1] : elements[0];
  if (!arriere && i === elements.length - 1) return elements[0];
  if (arriere && i === 0) return elements[elements.length - 1];
  return null;
}

const pile: object[] = [];

export interface OptionsDialogueModal {
  /** Escape: left to the surface itself when absent. */
  fermer?: () => void;
  /** What has the focus first; else the first control, else the surface itself. */
  premier?: RefObject<HTMLElement>;
}

export function useDialogueModal(racine: RefObject<HTMLElement>, options: OptionsDialogueModal = {}): void {
  const opts = useRef(options);
  opts.current = options;

  useLayoutEffect(() => {
    const jeton = {};
    pile.push(jeton);
    const ouvreur = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const surface = racine.current;
    if (surface && !surface.hasAttribute('tabindex')) surface.tabIndex = -1;
    const premier = opts.current.premier?.current ?? (surface ? focalisables(surface)[0] : undefined) ?? surface;
    premier?.focus();

    const enHaut = () => pile[pile.length - 1] === jeton;
    const clavier = (e: KeyboardEvent) => {
      const r = racine.current;
      if (!enHaut() || !r) return;
      if (e.key === 'Escape' && opts.current.fermer) {
        e.preventDefault();
        e.stopPropagation();
        opts.current.fermer();
        return;
      }
      if (e.key !== 'Tab') return;
      const actif = document.activeElement instanceof HTMLElement && r.contains(document.activeElement) ? document.activeElement : null;
      const cible = suivantTab(focalisables(r), actif, e.shiftKey);
      if (cible) {
        e.preventDefault();
        cible.focus();
      } else if (!actif) {
        e.preventDefault();
        r.focus();
      }
    };
    // A click or a script that puts the focus behind the dialog: it comes back inside.
    const entree = (e: FocusEvent) => {
      const r = racine.current;
      if (enHaut() && r && e.target instanceof Node && !r.contains(e.target)) (focalisables(r)[0] ?? r).focus();
    };
    document.addEventListener('keydown', clavier, true);
    document.addEventListener('focusin', entree);
    return () => {
      document.removeEventListener('keydown', clavier, true);
      document.removeEventListener('focusin', entree);
      pile.splice(pile.indexOf(jeton), 1);
      if (ouvreur?.isConnected) ouvreur.focus();
    };
  }, []);
}
