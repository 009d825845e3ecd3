// Lower card of "Mises à jour & Nouveautés": what each version brought, filtered by category.
import { useState } from 'preact/hooks';
import {
  blocsJournal,
  CATEGORIES_CHANGEMENT,
  libellePoints,
  type CategorieChangement,
  type FiltreJournal,
} from '../../core/journalNouveautes';

const FILTRES: readonly FiltreJournal[] = ['Tout', ...CATEGORIES_CHANGEMENT];
const COULEUR_CATEGORIE: Record<CategorieChangement, string> = {
  Nouveautés: 'vert',
  Améliorations: 'neutre',
  Corrections: 'orange',
};

export function JournalNouveautesCarte() {
  const [filtre, setFiltre] = useState<FiltreJournal>('Tout');
  return (
    <section class="mavelo-carte mavelo-journal-nouveautes" aria-labelledby="mavelo-nouveautes-titre">
      <h2 id="mavelo-nouveautes-titre">Journal des nouveautés (consultable sans Internet)</h2>
      <div class="mavelo-onglets" role="tablist" aria-label="Filtrer le journal des modifications">
        {FILTRES.map((f) => (
          <button
            key={f}
            type="button"
            role="tab"
            aria-selected={filtre === f}
            class={filtre === f ? 'mavelo-onglet mavelo-actif' : 'mavelo-onglet'}
            onClick={() => setFiltre(f)}
          >
            {f}
          </button>
        ))}
      </div>
      {blocsJournal(filtre).map((b) => (
        <details key={b.version} class="mavelo-bloc-version" open={b.actuelle}>
          <summary>
            <span>
              Version {b.version} — {b.date}
              {b.actuelle && ' (Version actuelle)'}
            </span>
            <span class={`mavelo-pastille-points ${b.actuelle ? 'mavelo-points-vert' : 'mavelo-points-gris'}`}>
              {libellePoints(b.changements.length)}
            </span>
          </summary>
          <p>{b.resume}</p>
          <ul>
            {b.changements.map((c) => (
              <li key={c.texte}>
                <span class={`mavelo-categorie mavelo-categorie-${COULEUR_CATEGORIE[c.categorie]}`}>{c.categorie}</span> {c.texte}
              </li>
            ))}
          </ul>
        </details>
      ))}
    </section>
  );
}
