// File names and result messages of the module screen's document actions.
import type { Orientation, TypeDocument } from './description';
import { libelleOrientation } from './geometrie';

/** "module1", or "fiche-vierge-module1" for a blank form. */
export const baseNomFichier = (moduleId: string, genre: TypeDocument): string =>
  genre === 'vierge' ? `fiche-vierge-${moduleId}` : moduleId;

export const nomFichierHorodate = (base: string, orientation: Orientation, ms: number): string =>
  `${base}-${orientation}-${ms}.pdf`;

/** The name used when the viewer shares the PDF (no clock part). */
export const nomFichierPartage = (base: string, orientation: Orientation): string => `${base}-${orientation}.pdf`;

export function messageExport(ok: boolean, messageHote: string, orientation: Orientation): string {
  const libelle = libelleOrientation(orientation);
  if (messageHote) return `${messageHote} (${libelle})`;
  return ok ? `Export PDF terminé (${libelle}).` : "Échec de l'export PDF.";
}

export function messageImpression(ok: boolean, messageHote: string, orientation: Orientation): string {
  const libelle = libelleOrientation(orientation);
  if (messageHote) return `${messageHote} (${libelle})`;
  return ok ? `Impression prête (${libelle}).` : 'Impression impossible.';
}

const texte = (e: unknown): string => (e instanceof Error ? e.message : String(e));
export const messageErreurExport = (e: unknown): string => `Erreur export PDF : ${texte(e)}`;
export const messageErreurImpression = (e: unknown): string => `Erreur impression : ${texte(e)}`;
