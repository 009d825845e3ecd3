// Automatic lock after a period without a pointer or key press, or after the window
// stayed hidden that long. The clock and timers are injected so the rules are tested
// with a fake clock; the shell feeds it the window's events.

export const INTERVALLE_VERIFICATION_MS = 15_000;
export const LIMITE_PROPRIETAIRE_MS = 15 * 60 * 1000;
export const LIMITE_COLLABORATEUR_MS = 5 * 60 * 1000;

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
export const RAISON_MANUELLE = 'Session verrouillée manuellement.';
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';

export interface Horloge {
  maintenant(): number;
  repeter(fn: () => void, ms: number): () => void;
}

export const horlogeSysteme: Horloge = {
  maintenant: () => Date.now(),
  repeter: (fn, ms) => {
    const id = setInterval(fn, ms);
    return () => clearInterval(id);
  },
};

export interface OptionsMinuterie {
  limiteMs: number;
  raisonInactivite: string;
  raisonArrierePlan: string;
  surExpiration: (raison: string) => void;
}

export class MinuterieVerrou {
  private derniereActivite = 0;
  private masqueeDepuis: number | null = null;
  private arreterRepetition: (() => void) | null = null;

  constructor(
    private readonly options: OptionsMinuterie,
    private readonly horloge: Horloge = horlogeSysteme,
  ) {}

  get active(): boolean {
    return this.arreterRepetition !== null;
  }

  /** Starts watching from now (after a sign-in or an unlock). */
  demarrer(): void {
    this.arreter();
    this.derniereActivite = this.horloge.maintenant();
    this.masqueeDepuis = null;
    this.arreterRepetition = this.horloge.repeter(() => this.verifier(), INTERVALLE_VERIFICATION_MS);
  }

  arreter(): void {
    this.arreterRepetition?.();
    this.arreterRepetition = null;
    this.masqueeDepuis = null;
  }

  activite(): void {
    if (this.active) this.derniereActivite = this.horloge.maintenant();
  }

  masquee(): void {
    if (this.active) this.masqueeDepuis = this.horloge.maintenant();
  }

  visible(): void {
    if (!this.active || this.masqueeDepuis === null) return;
    const duree = this.horloge.maintenant() - this.masqueeDepuis;
    this.masqueeDepuis = null;
    if (duree >= this.options.limiteMs) this.expirer(this.options.raisonArrierePlan);
  }

  private verifier(): void {
    if (this.horloge.maintenant() - this.derniereActivite >= this.options.limiteMs) {
      this.expirer(this.options.raisonInactivite);
    }
  }

  private expirer(raison: string): void {
    this.arreter();
    this.options.surExpiration(raison);
  }
}

/** Wires the minuterie to a window; returns the function that unhooks it. */
export function brancherFenetre(m: MinuterieVerrou, w: Window): () => void {
  const activite = () => m.activite();
  const visibilite = () => (w.document.visibilityState === 'hidden' ? m.masquee() : m.visible());
  w.addEventListener('pointerdown', activite, true);
  w.addEventListener('keydown', activite, true);
  w.document.addEventListener('visibilitychange', visibilite);
  return () => {
    w.removeEventListener('pointerdown', activite, true);
    w.removeEventListener('keydown', activite, true);
    w.document.removeEventListener('visibilitychange', visibilite);
  };
}
