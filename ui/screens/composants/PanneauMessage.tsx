// The message line of a screen, with its button that clears it; nothing while empty.
export function PanneauMessage({ message, fermer }: { message: string; fermer(): void }) {
  if (!message) return null;
  return (
    <div class="mavelo-panneau-message" role="status">
      <span>{message}</span>
      <button type="button" class="mavelo-btn" aria-label="Fermer le message" onClick={fermer}>
        Fermer
      </button>
    </div>
  );
}
