// What the conflict dialog shows of one conflict: the module line and the field-by-field
// comparison of the two versions. Pure, so that it is tested without a screen.
import { champParCle, moduleParTable } from '../core/catalogue';
import type { Conflit } from '../core/conflitsEnAttente';
import { CHAMPS_TECHNIQUES, type Fiche } from '../core/fiche';
import { VALEUR_ABSENTE } from './textesSync';

export interface LigneComparaison {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

const TECHNIQUES: ReadonlySet<string> = new Set(CHAMPS_TECHNIQUES);

/** A stored value as text; "—" when absent. */
export function texteValeur(v: unknown): string {
  if (v === undefined || v === null) return VALEUR_ABSENTE;
  if (typeof v === 'object') {
    try {
      return JSON.stringify(v);
    } catch {
      // A value nested past what the engine can write out: shown as a mark, never a crash.
      return '[…]';
    }
  }
  return String(v);
}

/** "Module : " the module name (or the table) " · Fiche " the id's first 12 characters " ·". */
type ConflitNomme = Pick<Conflit, 'table' | 'id'> & Partial<Pick<Conflit, 'local' | 'distant'>>;

/** The record as a person knows it: its number as the lists show it (either side's), else the start of its id. */
export function nomFicheConflit(conflit: ConflitNomme): string {
  const module = moduleParTable(conflit.table);
  const numero = module
    ? [conflit.local, conflit.distant]
        .map((f) => f?.[module.colonnes[0]])
        .find((v) => v !== undefined && v !== null && String(v).trim() !== '')
    : undefined;
  return numero !== undefined ? String(numero) : conflit.id.slice(0, 12);
}

export function ligneModule(conflit: ConflitNomme): string {
  const nom = moduleParTable(conflit.table)?.nom ?? conflit.table;
  return `Module : ${nom} · Fiche ${nomFicheConflit(conflit)} ·`;
}

/** The fields the comparison shows: those present on either side, local ones first, technical fields left out. */
function clesVisibles(local: Fiche, distant: Fiche): Set<string> {
  const cles = new Set<string>();
  for (const cle of Object.keys(local)) if (!TECHNIQUES.has(cle)) cles.add(cle);
  for (const cle of Object.keys(distant)) if (!TECHNIQUES.has(cle)) cles.add(cle);
  return cles;
}

/**
 * The two versions differ in what the comparison shows a person: a field whose text differs.
 * Conflicts are raised on this test only, so that none is raised that cannot be seen.
 */
export function differentVisiblement(local: Fiche, distant: Fiche): boolean {
  // The same keys as `clesVisibles`, without building the set: this runs once per record of a
  // packet that both sides hold at the same version.
  const differe = (cle: string): boolean =>
    !TECHNIQUES.has(cle) && local[cle] !== distant[cle] && texteValeur(local[cle]) !== texteValeur(distant[cle]);
  for (const cle of Object.keys(local)) if (differe(cle)) return true;
  for (const cle of Object.keys(distant)) if (!Object.hasOwn(local, cle) && differe(cle)) return true;
  return false;
}

/**
 * One row per field present on either side, the local record's fields first in their order,
 * then the other side's new ones; technical fields left out. Labels come from the catalogue.
 */
export function lignesComparaison(conflit: Pick<Conflit, 'table' | 'local' | 'distant'>): LigneComparaison[] {
  const module = moduleParTable(conflit.table);
  return [...clesVisibles(conflit.local, conflit.distant)].map((cle) => {
    const local = texteValeur(conflit.local[cle]);
    const distant = texteValeur(conflit.distant[cle]);
    const libelle = (module && champParCle(module, cle)?.libelle) || cle;
    return { cle, libelle, local, distant, differe: local !== distant };
  });
}
