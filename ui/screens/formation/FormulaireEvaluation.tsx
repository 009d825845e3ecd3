// The evaluation form of a module: five questions as radio groups, cancel and submit.
import type { ComponentChildren } from 'preact';
import type { DescripteurModule } from '../../core/catalogue';
import { NOTE_MAX, QUESTIONS_PAR_MODULE, genererQuestions, type ReponsesEvaluation } from '../../core/formation';
import { Icone } from '../../widgets/Icone';

interface Props {
  module: DescripteurModule;
  reponses: ReponsesEvaluation;
  enCours: boolean;
  surReponse(questionId: string, index: number): void;
  surSujet(): void;
  surAnnuler(): void;
  surCorriger(): void;
  /** The screen's message panel, shown next to the buttons while the form is open. */
  message?: ComponentChildren;
}

export function FormulaireEvaluation({ module, reponses, enCours, surReponse, surSujet, surAnnuler, surCorriger, message }: Props) {
  const questions = genererQuestions(module);
  return (
    <form
      class="mavelo-carte mavelo-formation-evaluation"
      aria-labelledby="mavelo-evaluation-titre"
      onSubmit={(e) => {
        e.preventDefault();
        surCorriger();
      }}
    >
      <h2 id="mavelo-evaluation-titre">
        Évaluation vérifiée — {module.nom} (notée sur {NOTE_MAX})
      </h2>
      <div class="mavelo-actions">
        <button type="button" class="mavelo-btn" onClick={surSujet}>
          <Icone nom="imprimer" /> Sujet PDF / Imprimer
        </button>
      </div>
      {questions.map((q, i) => (
        <fieldset key={q.id} class="mavelo-formation-question">
          <legend>
            Question {i + 1}/{QUESTIONS_PAR_MODULE} — {q.enonce}
          </legend>
          {q.options.map((option, j) => (
            <label key={j} class="mavelo-formation-option">
              <input
                type="radio"
                name={`mavelo-${module.id}-${q.id}`}
                value={String(j)}
                checked={reponses[q.id] === j}
                onChange={() => surReponse(q.id, j)}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      {message}
      <div class="mavelo-actions">
        <button type="button" class="mavelo-btn" onClick={surAnnuler}>
          Annuler
        </button>
        <button type="submit" class="mavelo-btn mavelo-btn-primaire" disabled={enCours}>
          Corriger et noter (/{NOTE_MAX})
        </button>
      </div>
    </form>
  );
}
