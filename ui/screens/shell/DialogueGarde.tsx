// Asked before leaving a module form that holds unsaved input.
import { useRef } from 'preact/hooks';
import { useDialogueModal } from '../../widgets/dialogueModal';

export function DialogueGarde({ surRester, surQuitter }: { surRester: () => void; surQuitter: () => void }) {
  const premier = useRef<HTMLButtonElement>(null);
  const racine = useRef<HTMLDivElement>(null);
  useDialogueModal(racine, { premier, fermer: surRester });
  return (
    <div class="mavelo-voile">
      <div ref={racine} class="mavelo-dialogue mavelo-carte" role="dialog" aria-modal="true" aria-label="Quitter le formulaire en cours">
        <h2>Modifications non enregistrées</h2>
        <p>
          Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans
          enregistrer ?
        </p>
        <div class="mavelo-dialogue-actions">
          <button ref={premier} type="button" class="mavelo-btn" onClick={surRester}>
            Continuer la saisie
          </button>
          <button type="button" class="mavelo-btn mavelo-btn-danger" onClick={surQuitter}>
            Quitter sans enregistrer
          </button>
        </div>
      </div>
    </div>
  );
}
