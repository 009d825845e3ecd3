// Result messages of the module screen's document actions.
import type { Orientation } from './description';
import { libelleOrientation } from './geometrie';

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
