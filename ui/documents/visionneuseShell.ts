// The shell's document viewer: reports of other screens (summary, journal, team) shown
// in the A4 viewer. Their orientation changes are not remembered.
import type { DemandeVisionneuse, OrientationDocument } from '../screens/shell/contrat';
import type { DescriptionDocument, Orientation } from './description';
import { ouvrirVisionneuse } from './ouvrirVisionneuse';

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
