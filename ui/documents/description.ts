// The one value every printable thing is reduced to. The preview, the print page and the
// PDF are all drawn from it; every text in it is ready to print.
import type { Alignement } from '../core/affichage';
import type { Structure } from '../core/structure';
import type { AlignementCelluleDoc, Densite } from './reglagesTableau';

export type Orientation = 'portrait' | 'landscape';
export type TypeDocument = 'fiche' | 'liste' | 'vierge';

export interface PaireFiche {
  libelle: string;
  valeur: string;
  /** Amount blocks are tinted and right-aligned. */
  estMontant: boolean;
  /** The block spans the whole width of the grid. */
  pleineLargeur: boolean;
}

export interface SectionDocument {
  titre: string;
  encadre?: 'simple' | 'juridique';
  paragraphes: string[];
  points?: string[];
  /** Kept whole on one page (moved to the next when it does not fit), like a question and its box. */
  insecable?: boolean;
}

export interface DescriptionDocument {
  titre: string;
  sousTitre?: string;
  reference?: string;
  /** JJ/MM/AAAA; the viewer shows today's date when empty. */
  dateDocument: string;
  structure: Structure;
  orientation?: Orientation;
  typeDocument: TypeDocument;
  pairesFiche?: PaireFiche[];
  /** An empty list means no table. */
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: Alignement[];
  alignementsEntetes?: AlignementCelluleDoc[];
  alignementsCellules?: AlignementCelluleDoc[][];
  densiteTableau?: Densite;
  sections?: SectionDocument[];
  signable: boolean;
}

export const orientationDe = (d: Pick<DescriptionDocument, 'orientation'>): Orientation =>
  d.orientation === 'landscape' ? 'landscape' : 'portrait';
