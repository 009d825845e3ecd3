// The calendar popover's month grid and its year bounds.
import { joursDansMois, verifierDate } from '../../core/dates';

export const ANNEE_MIN_CALENDRIER = 1920;
export const ANNEE_MAX_CALENDRIER = 2050;

export const MOIS = [
  'Janvier',
  'Février',
  'Mars',
  'Avril',
  'Mai',
  'Juin',
  'Juillet',
  'Août',
  'Septembre',
  'Octobre',
  'Novembre',
  'Décembre',
];
export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'];

export const ANNEES_CALENDRIER: readonly number[] = Array.from(
  { length: ANNEE_MAX_CALENDRIER - ANNEE_MIN_CALENDRIER + 1 },
  (_, i) => ANNEE_MIN_CALENDRIER + i,
);

export const bornerAnnee = (annee: number): number => Math.min(ANNEE_MAX_CALENDRIER, Math.max(ANNEE_MIN_CALENDRIER, annee));

export interface MoisAffiche {
  annee: number;
  /** 1 to 12 */
  mois: number;
}

/** The month shown on opening: that of the value when it is a valid date, else today's. */
export function moisInitial(valeur: string, maintenant: Date = new Date()): MoisAffiche {
  const r = verifierDate(valeur);
  if (r.valide) {
    const [a, m] = r.iso.split('-').map(Number);
    return { annee: bornerAnnee(a), mois: m };
  }
  return { annee: bornerAnnee(maintenant.getFullYear()), mois: maintenant.getMonth() + 1 };
}

/** Cells of the grid, weeks starting on Monday: null for the blanks before the 1st, then the days. */
export function grilleMois({ annee, mois }: MoisAffiche): (number | null)[] {
  const premier = new Date(Date.UTC(annee, mois - 1, 1)).getUTCDay(); // 0 = Sunday
  const blancs = (premier + 6) % 7;
  const cellules: (number | null)[] = Array.from({ length: blancs }, () => null);
  for (let j = 1; j <= joursDansMois(annee, mois); j++) cellules.push(j);
  return cellules;
}

export const dateDuJour = (annee: number, mois: number, jour: number): string =>
  `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/${annee}`;
