// Drafts kept in local storage as they are typed, so that an interrupted form comes back: one
// for a new record, one for an edit (with the record as it was opened).
import type { Fiche, ValeursFiche } from '../../core/fiche';

export const cleBrouillon = (moduleId: string, formation: boolean): string => `mavelo-draft-${moduleId}-${formation ? 'form' : 'op'}`;

export function lireBrouillon(moduleId: string, formation: boolean): ValeursFiche | null {
  try {
    const brut = globalThis.localStorage?.getItem(cleBrouillon(moduleId, formation));
    if (!brut) return null;
    const o: unknown = JSON.parse(brut);
    return o && typeof o === 'object' && !Array.isArray(o) ? (o as ValeursFiche) : null;
  } catch {
    return null;
  }
}

export function ecrireBrouillon(moduleId: string, formation: boolean, valeurs: ValeursFiche): void {
  try {
    globalThis.localStorage?.setItem(cleBrouillon(moduleId, formation), JSON.stringify(valeurs));
  } catch {
    // a refused write only loses the draft
  }
}

export function effacerBrouillon(moduleId: string, formation: boolean): void {
  try {
    globalThis.localStorage?.removeItem(cleBrouillon(moduleId, formation));
  } catch {
    // nothing more can be done
  }
}

const vide = (v: unknown): boolean => v === undefined || v === null || String(v).trim() === '';

/** Values of a new form: the draft's, with defaults wherever the draft has nothing. */
export function valeursNouveauFormulaire(defauts: ValeursFiche, brouillon: ValeursFiche | null): ValeursFiche {
  const valeurs: ValeursFiche = { ...defauts };
  if (brouillon) {
    for (const [cle, v] of Object.entries(brouillon)) if (!vide(v)) valeurs[cle] = v;
  }
  return valeurs;
}

/**
 * An edit in progress: the record as the form opened it, so that saving the draft later meets
 * any change made since as a conflict, never overwrites it unseen.
 */
export interface BrouillonEdition {
  fiche: Fiche;
  valeurs: ValeursFiche;
}

export const cleBrouillonEdition = (moduleId: string, formation: boolean): string => `${cleBrouillon(moduleId, formation)}-edition`;

/**
 * How many interrupted edits a module keeps, newest first. Each was offered back on the list
 * and left there; past this many, the oldest is dropped to keep local storage small.
 */
export const MAX_EDITIONS_GARDEES = 20;

const objet = (o: unknown): o is Record<string, unknown> => Boolean(o) && typeof o === 'object' && !Array.isArray(o);

const brouillonLu = (o: unknown): BrouillonEdition | null =>
  objet(o) && objet(o.fiche) && objet(o.valeurs) && typeof o.fiche.id === 'string'
    ? { fiche: o.fiche as unknown as Fiche, valeurs: o.valeurs }
    : null;

/** The module's interrupted edits, newest first. */
export function lireBrouillonsEdition(moduleId: string, formation: boolean): BrouillonEdition[] {
  try {
    const brut = globalThis.localStorage?.getItem(cleBrouillonEdition(moduleId, formation));
    if (!brut) return [];
    const o: unknown = JSON.parse(brut);
    if (!Array.isArray(o)) return [];
    return o.map(brouillonLu).filter((b): b is BrouillonEdition => b !== null);
  } catch {
    return [];
  }
}

function ecrireListe(moduleId: string, formation: boolean, liste: BrouillonEdition[]): void {
  try {
    const cle = cleBrouillonEdition(moduleId, formation);
    if (liste.length === 0) globalThis.localStorage?.removeItem(cle);
    else globalThis.localStorage?.setItem(cle, JSON.stringify(liste.slice(0, MAX_EDITIONS_GARDEES)));
  } catch {
    // a refused write only loses the draft
  }
}

/** Keeps the edit of one record (replacing its earlier draft) at the head of the list. */
export function ecrireBrouillonEdition(moduleId: string, formation: boolean, brouillon: BrouillonEdition): void {
  const autres = lireBrouillonsEdition(moduleId, formation).filter((b) => b.fiche.id !== brouillon.fiche.id);
  ecrireListe(moduleId, formation, [brouillon, ...autres]);
}

export function effacerBrouillonEdition(moduleId: string, formation: boolean, idFiche: string): void {
  ecrireListe(
    moduleId,
    formation,
    lireBrouillonsEdition(moduleId, formation).filter((b) => b.fiche.id !== idFiche),
  );
}
