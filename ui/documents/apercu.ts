// Paging and zoom of the A4 preview: pure rules, kept apart from the viewer component.
import type { DescriptionDocument } from './description';
import { geometrieA4 } from './geometrie';

export interface PageApercu {
  /** Zero-based position of the first row of the page in `lignes`. */
  debut: number;
  lignes: string[][];
  derniere: boolean;
}

/** Pages of the proportional preview: one page for a document with sections or pairs. */
export function pagesApercu(d: DescriptionDocument): PageApercu[] {
  const parPage = geometrieA4(d.orientation).lignesParPageApercu;
  const unePage = (d.sections?.length ?? 0) > 0 || (d.pairesFiche?.length ?? 0) > 0 || d.lignes.length <= parPage;
  if (unePage) return [{ debut: 0, lignes: d.lignes, derniere: true }];
  const pages: PageApercu[] = [];
  for (let debut = 0; debut < d.lignes.length; debut += parPage) {
    pages.push({ debut, lignes: d.lignes.slice(debut, debut + parPage), derniere: debut + parPage >= d.lignes.length });
  }
  return pages;
}

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;
const MARGE_SCENE = 20;
const SCENE_MIN = 240;

const arrondi = (n: number, decimales: number): number => Math.round(n * 10 ** decimales) / 10 ** decimales;
const borne = (z: number): number => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z));

export function sceneUtile(largeur: number, hauteur: number): { largeur: number; hauteur: number } {
  return { largeur: Math.max(SCENE_MIN, largeur - MARGE_SCENE), hauteur: Math.max(SCENE_MIN, hauteur - MARGE_SCENE) };
}

export function zoomLargeur(scene: { largeur: number }, largeurFeuille: number): number {
  return arrondi(borne(Math.min(1, scene.largeur / largeurFeuille)), 4);
}

export function zoomPage(scene: { largeur: number; hauteur: number }, largeurFeuille: number, hauteurFeuille: number): number {
  return arrondi(borne(Math.min(1, scene.largeur / largeurFeuille, scene.hauteur / hauteurFeuille)), 4);
}

/** A fitted zoom replaces the current one only when it differs noticeably. */
export const zoomARemplacer = (actuel: number, nouveau: number): boolean => Math.abs(actuel - nouveau) > 0.004;

export function zoomManuel(actuel: number, sens: 1 | -1): number {
  return arrondi(borne(arrondi(actuel + sens * PAS_ZOOM, 3)), 3);
}

export const texteZoom = (zoom: number): string => `${Math.round(zoom * 100)} %`;
