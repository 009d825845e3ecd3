// The message line of a screen, with its button that clears it; nothing while empty. A new
// message is brought into view: the control that caused it may sit far below the line.
import { useEffect, useRef } from 'preact/hooks';

interface Proprietes {
  message: string;
  fermer(): void;
  classe?: string;
  classeBouton?: string;
}

export function PanneauMessage({ message, fermer, classe = 'mavelo-panneau-message', classeBouton = 'mavelo-btn' }: Proprietes) {
  const panneau = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (message) panneau.current?.scrollIntoView({ block: 'nearest' });
  }, [message]);
  if (!message) return null;
  return (
    <div ref={panneau} class={classe} role="status">
      <span>{message}</span>
      <button type="button" class={classeBouton} aria-label="Fermer le message" onClick={fermer}>
        Fermer
      </button>
    </div>
  );
}
