// Light or dark theme, kept per device and per signed-in account.
import { ecrireCle, lireCle } from '../../core/stockage';

export type Theme = 'clair' | 'sombre';
export const CLE_THEME = 'mavelo-theme';

export const cleThemeCompte = (compteId: string) => `${CLE_THEME}-${compteId}`;

const valide = (v: string | null): v is Theme => v === 'clair' || v === 'sombre';

export function lireTheme(compteId?: string | null): Theme {
  const global = lireCle('local', CLE_THEME);
  if (valide(global)) return global;
  if (compteId) {
    const parCompte = lireCle('local', cleThemeCompte(compteId));
    if (valide(parCompte)) return parCompte;
  }
  return 'clair';
}

export function appliquerTheme(theme: Theme, compteId?: string | null, racine?: HTMLElement): void {
  const el = racine ?? globalThis.document?.documentElement;
  el?.setAttribute('data-theme', theme);
  ecrireCle('local', CLE_THEME, theme);
  if (compteId) ecrireCle('local', cleThemeCompte(compteId), theme);
}

export const themeInverse = (t: Theme): Theme => (t === 'clair' ? 'sombre' : 'clair');
