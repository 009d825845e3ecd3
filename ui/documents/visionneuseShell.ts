// The shell's document viewer: reports of other screens (summary, journal, team) shown
// in the A4 viewer. Their orientation changes are not remembered.
import type { DescriptionDocument, Orientation } from './description';
import { ouvrirVisionneuse } from './ouvrirVisionneuse';

/** The orientation as report screens name it. */
export type OrientationDocument = 'portrait' | 'paysage';

/** A report a screen hands to the shell's viewer. */
export interface DemandeVisionneuse {
  /** Builds the document description for an orientation (called again on every change). */
  construire: (orientation: OrientationDocument) => DescriptionDocument;
  orientation: OrientationDocument;
  /** Saved as this name, a hyphen, the orientation and ".pdf". */
  nomFichierBase: string;
}

const versOrientation = (o: OrientationDocument): Orientation => (o === 'paysage' ? 'landscape' : 'portrait');
const versShell = (o: Orientation): OrientationDocument => (o === 'landscape' ? 'paysage' : 'portrait');

function estDescription(v: unknown): v is DescriptionDocument {
  const d = v as Partial<DescriptionDocument> | null;
  return Boolean(d) && typeof d?.titre === 'string' && Array.isArray(d?.entetes) && typeof d?.structure === 'object';
}

export function ouvrirDemandeVisionneuse(demande: DemandeVisionneuse): void {
  ouvrirVisionneuse({
    orientation: versOrientation(demande.orientation),
    base: demande.nomFichierBase,
    construire: (o) => {
      const d = demande.construire(versShell(o));
      if (!estDescription(d)) throw new Error('Document sans description A4.');
      return { ...d, orientation: o };
    },
  });
}
