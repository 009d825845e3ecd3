// Device classes: phone (also a phone held sideways), tablet and desktop widths.

export interface Fenetre {
  largeur: number;
  hauteur: number;
  pointeurGrossier: boolean;
}

export const LARGEUR_TABLETTE = 640;
export const LARGEUR_BUREAU = 1024;

export function estClasseTelephone(f: Fenetre): boolean {
  if (f.largeur <= 639) return true;
  return f.pointeurGrossier && f.hauteur <= 500 && f.largeur <= 920;
}

export type Disposition = 'telephone' | 'tablette' | 'bureau';

/** Layout by width alone: bottom bar below 640 px, narrow side bar below 1024 px. */
export function dispositionPourLargeur(largeur: number): Disposition {
  if (largeur < LARGEUR_TABLETTE) return 'telephone';
  if (largeur < LARGEUR_BUREAU) return 'tablette';
  return 'bureau';
}

export function lireFenetre(w: Window = window): Fenetre {
  const doc = w.document?.documentElement;
  const largeur = w.innerWidth || doc?.clientWidth || 1024;
  const hauteur = w.innerHeight || doc?.clientHeight || 800;
  let pointeurGrossier = false;
  try {
    pointeurGrossier = w.matchMedia?.('(pointer: coarse)').matches ?? false;
  } catch {
    pointeurGrossier = false;
  }
  return { largeur, hauteur, pointeurGrossier };
}
