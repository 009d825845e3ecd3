// Which rows of a long list are near the window's visible part: only those are drawn.
import { useEffect, useRef, useState } from 'preact/hooks';

export const SEUIL_VIRTUALISATION = 80;
const MARGE_LIGNES = 12;

export interface Fenetre {
  debut: number;
  fin: number;
  hauteurAvant: number;
  hauteurApres: number;
}

/** Range of rows to draw for a list whose first row starts `haut` px below the page top. */
export function calculerFenetre(nombre: number, hauteurLigne: number, haut: number, defilement: number, hauteurVue: number): Fenetre {
  if (nombre <= SEUIL_VIRTUALISATION) return { debut: 0, fin: nombre, hauteurAvant: 0, hauteurApres: 0 };
  const h = Math.max(1, hauteurLigne);
  const debut = Math.max(0, Math.floor((defilement - haut) / h) - MARGE_LIGNES);
  const fin = Math.min(nombre, Math.ceil((defilement - haut + hauteurVue) / h) + MARGE_LIGNES);
  const finBornee = Math.max(debut, fin);
  return { debut, fin: finBornee, hauteurAvant: debut * h, hauteurApres: (nombre - finBornee) * h };
}

/** Follows the window's scroll and keeps the drawn range of a list up to date. */
export function useFenetreVisible(nombre: number, hauteurDefaut: number) {
  const ancre = useRef<HTMLElement>(null);
  const [hauteurLigne, setHauteurLigne] = useState(hauteurDefaut);
  const [position, setPosition] = useState({ haut: 0, defilement: 0, vue: 800 });

  useEffect(() => {
    let image = 0;
    const mesurer = () => {
      image = 0;
      const el = ancre.current;
      if (!el) return;
      const haut = el.getBoundingClientRect().top + window.scrollY;
      setPosition((p) =>
        p.haut === haut && p.defilement === window.scrollY && p.vue === window.innerHeight
          ? p
          : { haut, defilement: window.scrollY, vue: window.innerHeight },
      );
    };
    const demander = () => {
      if (!image) image = requestAnimationFrame(mesurer);
    };
    mesurer();
    window.addEventListener('scroll', demander, { passive: true });
    window.addEventListener('resize', demander);
    return () => {
      window.removeEventListener('scroll', demander);
      window.removeEventListener('resize', demander);
      if (image) cancelAnimationFrame(image);
    };
  }, [nombre]);

  /** Called with a drawn row: its height becomes the estimate for all rows. */
  const mesurerLigne = (el: HTMLElement | null) => {
    if (!el) return;
    const h = el.getBoundingClientRect().height;
    if (h > 0 && Math.abs(h - hauteurLigne) > 0.5) setHauteurLigne(h);
  };

  const fenetre = calculerFenetre(nombre, hauteurLigne, position.haut, position.defilement, position.vue);
  return { ancre, fenetre, mesurerLigne };
}
