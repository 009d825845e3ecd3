// Shrinks a one-line title until it fits: first the size, then the letter spacing,
// then the size again down to the minimum.

export interface ParametresAjustement {
  min?: number;
  max?: number;
  espacementMin?: number;
}

export interface Mesure {
  largeurElement: number;
  largeurContenu: (taillePx: number, espacementEm: number) => number;
}

/** Pure part: the size and spacing to use, given a way to measure the content. */
export function calculerAjustement(mesure: Mesure, p: ParametresAjustement = {}): { taille: number; espacement: number } {
  const min = p.min ?? 10;
  const max = p.max ?? 17;
  const espacementMin = p.espacementMin ?? -0.04;
  let taille = max;
  let espacement = 0;
  if (mesure.largeurElement === 0 || mesure.largeurElement < 40) return { taille, espacement };
  const plancher = Math.max(min, 11.2);
  for (let i = 0; i < 60; i += 1) {
    if (mesure.largeurContenu(taille, espacement) <= mesure.largeurElement + 0.5) break;
    if (taille > plancher) taille = Math.max(plancher, Math.round((taille - 0.4) * 100) / 100);
    else if (espacement > espacementMin) espacement = Math.max(espacementMin, Math.round((espacement - 0.005) * 1000) / 1000);
    else if (taille > min) taille = Math.max(min, Math.round((taille - 0.3) * 100) / 100);
    else break;
  }
  return { taille, espacement };
}

export function ajusterTexte(el: HTMLElement, p: ParametresAjustement = {}): void {
  const appliquer = (taille: number, espacement: number) => {
    el.style.fontSize = `${taille}px`;
    el.style.letterSpacing = espacement === 0 ? '' : `${espacement}em`;
  };
  const { taille, espacement } = calculerAjustement(
    {
      largeurElement: el.clientWidth,
      largeurContenu: (t, e) => {
        appliquer(t, e);
        return el.scrollWidth;
      },
    },
    p,
  );
  appliquer(taille, espacement);
}

export function reinitialiserTexte(el: HTMLElement): void {
  el.style.fontSize = '';
  el.style.letterSpacing = '';
}
