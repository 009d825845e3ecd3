// The orientation selector of a kind of document: "Portrait" or "Paysage".
import type { Orientation, TypeDocument } from './description';
import { motOrientation } from './geometrie';
import { orientationRecommandee } from './orientations';
import './visionneuse.css';

interface Props {
  genre: TypeDocument;
  valeur: Orientation;
  onChange(orientation: Orientation): void;
  /** Without the "(Recommandé : …)" note. */
  compact?: boolean;
}

export function SelecteurOrientation({ genre, valeur, onChange, compact }: Props) {
  return (
    <div class="mavelo-selecteur-orientation" role="radiogroup" aria-label="Orientation du document A4 (impression et PDF)">
      <span>Orientation :</span>
      {(['portrait', 'landscape'] as const).map((o) => (
        <button key={o} type="button" role="radio" aria-checked={valeur === o} class="mavelo-btn" onClick={() => onChange(o)}>
          {motOrientation(o)}
        </button>
      ))}
      {!compact && <span class="recommande">(Recommandé : {motOrientation(orientationRecommandee(genre))})</span>}
    </div>
  );
}
