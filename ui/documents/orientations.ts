// The orientation remembered on this device for each kind of document.
import type { Orientation, TypeDocument } from './description';

export const CLE_ORIENTATIONS = 'mavelo-doc-orientation-v1';
/** Raised on the window whenever the remembered orientations change, so open selectors follow. */
export const EVENEMENT_ORIENTATIONS = 'mavelo-orientations';

export type Orientations = Record<TypeDocument, Orientation>;

const GENRES: readonly TypeDocument[] = ['fiche', 'liste', 'vierge'];

export function orientationRecommandee(genre: TypeDocument): Orientation {
  return genre === 'liste' || genre === 'vierge' ? 'landscape' : 'portrait';
}

const estOrientation = (v: unknown): v is Orientation => v === 'portrait' || v === 'landscape';

function signalerChangement(orientations: Orientations): void {
  try {
    globalThis.dispatchEvent?.(new CustomEvent(EVENEMENT_ORIENTATIONS, { detail: orientations }));
  } catch {
    // no window (tests under Node): nobody to tell
  }
}

// The last choice a refusing storage did not take: it still applies for the life of the
// page, over whatever the storage holds.
let nonStockees: Orientations | null = null;

function lireBrut(): Record<string, unknown> {
  try {
    const texte = globalThis.localStorage?.getItem(CLE_ORIENTATIONS);
    if (!texte) return {};
    const o: unknown = JSON.parse(texte);
    return o && typeof o === 'object' && !Array.isArray(o) ? (o as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export function lireOrientations(): Orientations {
  if (nonStockees) return { ...nonStockees };
  const brut = lireBrut();
  const resultat = {} as Orientations;
  for (const g of GENRES) {
    const v = brut[g];
    resultat[g] = estOrientation(v) ? v : orientationRecommandee(g);
  }
  return resultat;
}

export function orientationMemorisee(genre: TypeDocument): Orientation {
  return lireOrientations()[genre];
}

export function memoriserOrientation(genre: TypeDocument, orientation: Orientation): Orientations {
  const nouvelles = { ...lireOrientations(), [genre]: orientation };
  try {
    globalThis.localStorage?.setItem(CLE_ORIENTATIONS, JSON.stringify(nouvelles));
    nonStockees = null;
  } catch {
    nonStockees = nouvelles;
  }
  signalerChangement(nouvelles);
  return nouvelles;
}

export function retablirOrientations(): Orientations {
  const defauts = {
    fiche: orientationRecommandee('fiche'),
    liste: orientationRecommandee('liste'),
    vierge: orientationRecommandee('vierge'),
  };
  try {
    globalThis.localStorage?.removeItem(CLE_ORIENTATIONS);
    nonStockees = null;
  } catch {
    nonStockees = defauts;
  }
  signalerChangement(defauts);
  return defauts;
}
