// A4 page numbers per orientation: every renderer takes its sizes from here.
import type { Densite } from './reglagesTableau';
import type { Orientation } from './description';

export interface GeometrieA4 {
  orientation: Orientation;
  largeurPt: number;
  hauteurPt: number;
  /** Usable width for rules and stripes. */
  largeurUtilePt: number;
  margePt: number;
  /** Margin of the print page, in millimetres. */
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
  /** Preview sheet in CSS pixels. */
  largeurApercuPx: number;
  hauteurApercuPx: number;
  lignesParPageApercu: number;
  lignesFicheVierge: number;
}

const GEOMETRIES: Readonly<Record<Orientation, GeometrieA4>> = {
  portrait: {
    orientation: 'portrait',
    largeurPt: 595.28,
    hauteurPt: 841.89,
    largeurUtilePt: 539,
    margePt: 28,
    margeCssMm: 12,
    maxColonnes: 6,
    maxChampsVierge: 5,
    taillePolicePt: 9,
    largeurApercuPx: 794,
    hauteurApercuPx: 1123,
    lignesParPageApercu: 18,
    lignesFicheVierge: 12,
  },
  landscape: {
    orientation: 'landscape',
    largeurPt: 841.89,
    hauteurPt: 595.28,
    largeurUtilePt: 786,
    margePt: 28,
    margeCssMm: 10,
    maxColonnes: 9,
    maxChampsVierge: 8,
    taillePolicePt: 8.5,
    largeurApercuPx: 1123,
    hauteurApercuPx: 794,
    lignesParPageApercu: 12,
    lignesFicheVierge: 10,
  },
};

export function geometrieA4(orientation: Orientation | undefined): GeometrieA4 {
  return GEOMETRIES[orientation === 'landscape' ? 'landscape' : 'portrait'];
}

export function libelleOrientation(orientation: Orientation | undefined): string {
  return orientation === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
}

/** "A4 Portrait" / "A4 Paysage", as footers and status texts write it. */
export function formatCourt(orientation: Orientation | undefined): string {
  return orientation === 'landscape' ? 'A4 Paysage' : 'A4 Portrait';
}

/** "Portrait" / "Paysage". */
export function motOrientation(orientation: Orientation | undefined): string {
  return orientation === 'landscape' ? 'Paysage' : 'Portrait';
}

/** PDF cell paddings of a table density, in points. */
export function margesPdf(densite: Densite | undefined, orientation: Orientation): { h: number; v: number } {
  const d: Densite = densite === 'compact' || densite === 'confort' ? densite : 'normal';
  const paysage = { compact: 3.5, normal: 5, confort: 7.5 }[d];
  const v = { compact: 3, normal: 4.8, confort: 7.2 }[d];
  return { h: orientation === 'landscape' ? paysage : Math.max(3.5, paysage - 0.5), v };
}
