// One run of an action at a time: a press made while the previous run is still going is
// ignored, so that a double click or Enter pressed twice writes once.

export type LanceurUnique = (action: () => Promise<void>) => Promise<void>;

/** `surEtat` hears when a run starts and ends (to show the button busy). */
export function uneALaFois(surEtat: (enCours: boolean) => void = () => {}): LanceurUnique {
  let enCours = false;
  return async (action) => {
    if (enCours) return;
    enCours = true;
    surEtat(true);
    try {
      await action();
    } finally {
      enCours = false;
      surEtat(false);
    }
  };
}
