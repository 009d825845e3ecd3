// How far a CSV import has gone: a bar, "rows done / rows total" and "Annuler".
import './progressionCsv.css';
import { texteProgressionCsv } from '../../documents/csvImport';
import type { ProgressionCsv } from './csvModule';

export function BarreProgressionCsv({ faites, total, arretDemande, annuler }: ProgressionCsv & { annuler(): void }) {
  return (
    <div class="mavelo-progression-csv">
      <div class="mavelo-progression-csv-etat" role="status">
        <progress max={Math.max(total, 1)} value={faites} aria-label="Progression de l'import CSV" />
        <span>{texteProgressionCsv(faites, total)}</span>
      </div>
      <button type="button" class="mavelo-btn" onClick={annuler} disabled={arretDemande}>
        Annuler
      </button>
    </div>
  );
}
