// Per-module table layout settings (density, column and cell alignment overrides),
// kept on the device and shared by the list on screen and the list documents.
import { alignementParDefaut, type Alignement } from '../core/affichage';

export type Densite = 'compact' | 'normal' | 'confort';
export type AlignementVertical = 'top' | 'middle' | 'bottom';

export interface AlignementCelluleDoc {
  h?: Alignement;
  v?: AlignementVertical;
  pad?: Densite;
}

export interface ReglagesTableau {
  densiteGlobale: Densite;
  colonnes: Record<string, AlignementCelluleDoc>;
  cellules: Record<string, AlignementCelluleDoc>;
}

export type AlignementComplet = Required<AlignementCelluleDoc>;

export const CLE_REGLAGES_TABLEAU = 'mavelo-table-align-v1';
export const ID_ENTETE = '__header__';

export const DENSITES: readonly Densite[] = ['compact', 'normal', 'confort'];
const HORIZONTAUX: readonly Alignement[] = ['left', 'center', 'right'];
const VERTICAUX: readonly AlignementVertical[] = ['top', 'middle', 'bottom'];

/** Cell padding (CSS) of each density, on screen, in the preview and in print. */
export const MARGES_DENSITE: Readonly<Record<Densite, string>> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};

export const cleCellule = (idFiche: string, cle: string): string => `${idFiche}::${cle}`;

export function reglagesParDefaut(): ReglagesTableau {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

const estDe = <T extends string>(liste: readonly T[], v: unknown): v is T =>
  typeof v === 'string' && (liste as readonly string[]).includes(v);

function nettoyerAlignement(brut: unknown): AlignementCelluleDoc | null {
  if (!brut || typeof brut !== 'object') return null;
  const o = brut as Record<string, unknown>;
  const a: AlignementCelluleDoc = {};
  if (estDe(HORIZONTAUX, o.h)) a.h = o.h;
  if (estDe(VERTICAUX, o.v)) a.v = o.v;
  if (estDe(DENSITES, o.pad)) a.pad = o.pad;
  return Object.keys(a).length ? a : null;
}

function nettoyerCarte(brut: unknown): Record<string, AlignementCelluleDoc> {
  const carte: Record<string, AlignementCelluleDoc> = {};
  if (!brut || typeof brut !== 'object' || Array.isArray(brut)) return carte;
  for (const [cle, valeur] of Object.entries(brut as Record<string, unknown>)) {
    const a = nettoyerAlignement(valeur);
    if (a) carte[cle] = a;
  }
  return carte;
}

/** Settings as stored may be anything: keep only what is valid. */
export function nettoyerReglages(brut: unknown): ReglagesTableau {
  if (!brut || typeof brut !== 'object' || Array.isArray(brut)) return reglagesParDefaut();
  const o = brut as Record<string, unknown>;
  return {
    densiteGlobale: estDe(DENSITES, o.densiteGlobale) ? o.densiteGlobale : 'normal',
    colonnes: nettoyerCarte(o.colonnes),
    cellules: nettoyerCarte(o.cellules),
  };
}

function lireTout(): Record<string, unknown> {
  try {
    const brut = globalThis.localStorage?.getItem(CLE_REGLAGES_TABLEAU);
    if (!brut) return {};
    const o: unknown = JSON.parse(brut);
    return o && typeof o === 'object' && !Array.isArray(o) ? (o as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

// Settings a refusing storage did not take, by module: they still apply for the life of the
// page, and go into the next write that succeeds.
const nonStockes = new Map<string, ReglagesTableau>();

function ecrireTout(tout: Record<string, unknown>): boolean {
  try {
    globalThis.localStorage?.setItem(CLE_REGLAGES_TABLEAU, JSON.stringify(tout));
    return true;
  } catch {
    return false;
  }
}

export function lireReglagesTableau(moduleId: string): ReglagesTableau {
  return nettoyerReglages(nonStockes.get(moduleId) ?? lireTout()[moduleId]);
}

export function enregistrerReglagesTableau(moduleId: string, reglages: ReglagesTableau): ReglagesTableau {
  const propres = nettoyerReglages(reglages);
  const tout = lireTout();
  for (const [id, r] of nonStockes) tout[id] = r;
  tout[moduleId] = propres;
  if (ecrireTout(tout)) nonStockes.clear();
  else nonStockes.set(moduleId, propres);
  return propres;
}

export function reinitialiserReglagesTableau(moduleId: string): ReglagesTableau {
  return enregistrerReglagesTableau(moduleId, reglagesParDefaut());
}

/** A cell's alignment: the cell's override, else the column's, else the field's default. */
export function alignementCellule(reglages: ReglagesTableau, idFiche: string, cle: string, type: string): AlignementComplet {
  const cellule = reglages.cellules[cleCellule(idFiche, cle)] ?? {};
  const colonne = reglages.colonnes[cle] ?? {};
  return {
    h: cellule.h ?? colonne.h ?? alignementParDefaut(cle, type),
    v: cellule.v ?? colonne.v ?? 'middle',
    pad: cellule.pad ?? colonne.pad ?? reglages.densiteGlobale,
  };
}

/**
 * A cell's alignment as a renderer draws it: every member checked, whatever the description
 * holds; an invalid `h` takes the column's, then "left"; `v` "middle"; `pad` the table density.
 */
export function alignementDessine(a: AlignementCelluleDoc | undefined, hColonne: unknown, densite: unknown): AlignementComplet {
  const d: Densite = estDe(DENSITES, densite) ? densite : 'normal';
  return {
    h: estDe(HORIZONTAUX, a?.h) ? a.h : estDe(HORIZONTAUX, hColonne) ? hColonne : 'left',
    v: estDe(VERTICAUX, a?.v) ? a.v : 'middle',
    pad: estDe(DENSITES, a?.pad) ? a.pad : d,
  };
}

export function nombrePersonnalisations(reglages: ReglagesTableau): number {
  return Object.keys(reglages.cellules).length + Object.keys(reglages.colonnes).length + (reglages.densiteGlobale !== 'normal' ? 1 : 0);
}

export type PorteeAlignement = 'cellule' | 'colonne';

/** Merges one choice of the alignment bar into the column or the cell override. */
export function appliquerChoixAlignement(
  reglages: ReglagesTableau,
  cible: { idFiche: string; cle: string } | null,
  portee: PorteeAlignement,
  choix: AlignementCelluleDoc,
): ReglagesTableau {
  if (!cible) {
    return choix.pad ? { ...reglages, densiteGlobale: choix.pad } : reglages;
  }
  if (portee === 'colonne') {
    return { ...reglages, colonnes: { ...reglages.colonnes, [cible.cle]: { ...reglages.colonnes[cible.cle], ...choix } } };
  }
  const k = cleCellule(cible.idFiche, cible.cle);
  return { ...reglages, cellules: { ...reglages.cellules, [k]: { ...reglages.cellules[k], ...choix } } };
}
