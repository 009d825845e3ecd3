// Record lists: loading, status filter, accent-insensitive search, sort and indicator basis.
import { base } from './base';
import { champParCle, champStatut, type DescripteurModule, type SensTri, type Tri } from './catalogue';
import { francaisVersIso } from './dates';
import type { Fiche, ValeursFiche } from './fiche';
import { estMontant, lireNombre } from './nombres';

export const FILTRE_TOUS = 'TOUS';

/** Module tables pulled from the owner's snapshot, by store name. */
export type TablesTirees = Readonly<Record<string, readonly Fiche[] | undefined>>;

const plusRecentDabord = (a: Fiche, b: Fiche): number => {
  const x = String(a.modifie_le ?? '');
  const y = String(b.modifie_le ?? '');
  return x < y ? 1 : x > y ? -1 : 0;
};

/**
 * The records a module's list shows, newest `modifie_le` first. On a collaborator's browser
 * outside training mode they come from the pulled snapshot; otherwise from the store, only the
 * records whose training flag equals the one given.
 */
export async function chargerListe(
  module: DescripteurModule,
  formation: boolean,
  tablesTirees?: TablesTirees,
): Promise<Fiche[]> {
  let fiches: Fiche[];
  if (tablesTirees && !formation) {
    fiches = (tablesTirees[module.table] ?? []).filter((f) => f.est_formation !== true);
  } else {
    fiches = (await base().tableModule(module.table).toArray()).filter((f) => Boolean(f.est_formation) === formation);
  }
  return fiches.sort(plusRecentDabord);
}

/** NFD, combining accents removed, lower case, trimmed. */
export function normaliserRecherche(texte: string): string {
  return texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

const textesRecherche = new WeakMap<object, string>();

/** Every property value of the record as text, joined by spaces and normalised; computed once per record object. */
export function texteRecherche(fiche: ValeursFiche): string {
  let t = textesRecherche.get(fiche);
  if (t === undefined) {
    t = normaliserRecherche(
      Object.values(fiche)
        .map((v) => (v === undefined || v === null ? '' : String(v)))
        .join(' '),
    );
    textesRecherche.set(fiche, t);
  }
  return t;
}

/** "TOUS" keeps everything; any other value keeps the records whose status equals it exactly. */
export function filtrerStatut<T extends ValeursFiche>(fiches: readonly T[], module: DescripteurModule, valeur: string): T[] {
  if (valeur === FILTRE_TOUS) return [...fiches];
  const cle = champStatut(module)?.cle ?? 'statut';
  return fiches.filter((f) => {
    const v = f[cle];
    return (v === undefined || v === null ? '' : String(v)) === valeur;
  });
}

export function filtrerRecherche<T extends ValeursFiche>(fiches: readonly T[], requete: string): T[] {
  const q = normaliserRecherche(requete);
  if (q === '') return [...fiches];
  return fiches.filter((f) => texteRecherche(f).includes(q));
}

const collationFrancaise = new Intl.Collator('fr');

type GenreTri = 'nombre' | 'date' | 'texte';

function genreTri(module: DescripteurModule, colonne: string): GenreTri {
  const champ = champParCle(module, colonne);
  if (!champ) return 'texte';
  if (champ.type === 'entier' || estMontant(champ.cle, champ.type)) return 'nombre';
  return champ.type === 'date' ? 'date' : 'texte';
}

const enTexte = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/**
 * Sorted copy: amounts and whole numbers numerically (empty or unreadable counts 0), dates in
 * calendar order, other columns with French collation. Equal records keep their order.
 */
export function trierFiches<T extends ValeursFiche>(fiches: readonly T[], module: DescripteurModule, tri: Tri): T[] {
  const genre = genreTri(module, tri.colonne);
  const signe = tri.sens === 'desc' ? -1 : 1;
  if (genre === 'nombre') {
    const cles = fiches.map((f, i) => {
      const n = lireNombre(f[tri.colonne]);
      return { n: Number.isFinite(n) ? n : 0, i };
    });
    cles.sort((a, b) => (a.n - b.n) * signe || a.i - b.i);
    return cles.map((c) => fiches[c.i]);
  }
  const cles = fiches.map((f, i) => {
    const t = enTexte(f[tri.colonne]);
    return { t: genre === 'date' ? francaisVersIso(t) : t, i };
  });
  if (genre === 'date') cles.sort((a, b) => (a.t < b.t ? -signe : a.t > b.t ? signe : a.i - b.i));
  else cles.sort((a, b) => collationFrancaise.compare(a.t, b.t) * signe || a.i - b.i);
  return cles.map((c) => fiches[c.i]);
}

export interface Vue {
  filtreStatut: string;
  recherche: string;
  tri?: Tri;
}

/** Status filter, then search, then sort, in that order. */
export function appliquerVue<T extends ValeursFiche>(fiches: readonly T[], module: DescripteurModule, vue: Vue): T[] {
  const filtrees = filtrerRecherche(filtrerStatut(fiches, module, vue.filtreStatut), vue.recherche);
  return vue.tri ? trierFiches(filtrees, module, vue.tri) : filtrees;
}

/** Choosing the current column again flips the direction; another column sorts ascending. */
export function basculerTri(actuel: Tri | undefined, colonne: string): Tri {
  if (actuel && actuel.colonne === colonne) {
    const sens: SensTri = actuel.sens === 'asc' ? 'desc' : 'asc';
    return { colonne, sens };
  }
  return { colonne, sens: 'asc' };
}

/** The records the indicators are computed over: the list without samples, unless that leaves nothing. */
export function baseIndicateurs<T extends ValeursFiche>(fiches: readonly T[]): T[] {
  const reelles = fiches.filter((f) => f.est_exemple !== true);
  return reelles.length > 0 ? reelles : [...fiches];
}
