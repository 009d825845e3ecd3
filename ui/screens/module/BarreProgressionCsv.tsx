// How far a CSV import has gone: a bar and "rows done / rows total".
import './progressionCsv.css';
import { texteProgressionCsv } from '../../documents/csvImport';
import type { ProgressionCsv } from './csvModule';

export function BarreProgressionCsv({ faites, total }: ProgressionCsv) {
  return (
    <div class="mavelo-progression-csv" role="status">
      <progress max={Math.max(total, 1)} value={faites} aria-label="Progression de l'import CSV" />
      <span>{texteProgressionCsv(faites, total)}</span>
    </div>
  );
}
