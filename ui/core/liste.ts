// Record lists: loading, status filter, accent-insensitive search, sort and indicator basis.
import { idsApercu, nombreEcritures, RANGS_APERCU, retenirApercu } from './apercuListe';
import { base } from './base';
import { champParCle, champStatut, type DescripteurModule, type SensTri, type Tri } from './catalogue';
import { francaisVersIso } from './dates';
import type { Fiche, ValeursFiche } from './fiche';
import { fichesReelles } from './fichesReelles';
import { contributionIndicateur, type ValeurIndicateur } from './indicateurs';
import { estMontant, lireNombre } from './nombres';

export const FILTRE_TOUS = 'TOUS';

/** Module tables pulled from the owner's snapshot, by store name. */
export type TablesTirees = Readonly<Record<string, readonly Fiche[] | undefined>>;

const plusRecentDabord = (a: Fiche, b: Fiche): number => {
  const x = String(a.modifie_le ?? '');
  const y = String(b.modifie_le ?? '');
  return x < y ? 1 : x > y ? -1 : 0;
};

/** A read of a module store: its records, and the writes the store had had when it was asked. */
interface Lecture {
  debut: number;
  ecritures: number;
  lecture: Promise<Fiche[]>;
}

/** Reads of a module store started ahead of its screen, by store name. */
const lecturesAnticipees = new Map<string, Lecture>();
/** The remembered first rows read ahead of the screen, by store name. */
const apercusAnticipes = new Map<string, { debut: number; formation: boolean; lecture: Promise<Fiche[]> }>();
/** An ahead read older than this is not used: the screen reads again. */
const FRAICHEUR_ANTICIPATION_MS = 3000;
/** Writes the store had had when the records last handed to a screen were read, by store name. */
const ecrituresLues = new Map<string, number>();

function lireApercu(table: string, formation: boolean): Promise<Fiche[]> {
  const ids = idsApercu(table, formation);
  if (ids.length === 0) return Promise.resolve([]);
  return base()
    .tableModule(table)
    .bulkGet(ids)
    .then((fiches) => fiches.filter((f): f is Fiche => f !== undefined && Boolean(f.est_formation) === formation));
}

function nouvelleLecture(table: string): Lecture {
  return { debut: Date.now(), ecritures: nombreEcritures(table), lecture: base().tableModule(table).toArray() };
}

/**
 * Starts reading a module's store at once, while the screen that shows it is still being
 * fetched: the next `chargerListe` of that module on this device takes this read, and the next
 * `apercuListe` its remembered first rows, read first.
 */
export function anticiperLecture(module: DescripteurModule, formation = false): void {
  const apercu = lireApercu(module.table, formation);
  const lecture = nouvelleLecture(module.table);
  // A failure reaches the screen through `chargerListe`; a read never taken fails silently.
  apercu.catch(() => undefined);
  lecture.lecture.catch(() => undefined);
  apercusAnticipes.set(module.table, { debut: Date.now(), formation, lecture: apercu });
  lecturesAnticipees.set(module.table, lecture);
}

function lireTable(table: string): Promise<Fiche[]> {
  const anticipee = lecturesAnticipees.get(table);
  lecturesAnticipees.delete(table);
  const lecture = anticipee && Date.now() - anticipee.debut < FRAICHEUR_ANTICIPATION_MS ? anticipee : nouvelleLecture(table);
  return lecture.lecture.then((fiches) => {
    ecrituresLues.set(table, lecture.ecritures);
    return fiches;
  });
}

/**
 * The remembered first rows of the module's default view on this device, as stored now and in
 * list order (possibly none): what to show while `chargerListe` reads the whole store.
 */
export function apercuListe(module: DescripteurModule, formation: boolean): Promise<Fiche[]> {
  const anticipe = apercusAnticipes.get(module.table);
  apercusAnticipes.delete(module.table);
  if (anticipe && anticipe.formation === formation && Date.now() - anticipe.debut < FRAICHEUR_ANTICIPATION_MS) return anticipe.lecture;
  return lireApercu(module.table, formation);
}

/** Remembers the first rows of the module's default view, unless the store was written since they were read. */
export function retenirApercuListe(module: DescripteurModule, formation: boolean, premieres: readonly Fiche[]): void {
  const lues = ecrituresLues.get(module.table);
  if (lues === undefined) return;
  retenirApercu(
    module.table,
    formation,
    premieres.slice(0, RANGS_APERCU).map((f) => f.id),
    lues,
  );
}

/**
 * The records a module's list shows, newest `modifie_le` first. On a collaborator's browser
 * outside training mode they come from the pulled snapshot; otherwise from the store, only the
 * records whose training flag equals the one given.
 */
export async function chargerListe(module: DescripteurModule, formation: boolean, tablesTirees?: TablesTirees): Promise<Fiche[]> {
  let fiches: Fiche[];
  if (tablesTirees && !formation) {
    fiches = fichesReelles(tablesTirees[module.table] ?? []);
  } else {
    fiches = (await lireTable(module.table)).filter((f) => Boolean(f.est_formation) === formation);
  }
  return fiches.sort(plusRecentDabord);
}

/** NFD, combining accents removed, lower case, trimmed. */
export function normaliserRecherche(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .trim();
}

/** Every property value of the record as text (envelope included, absent as empty), joined by spaces. */
function texteBrut(fiche: ValeursFiche): string {
  return Object.values(fiche)
    .map((v) => (v === undefined || v === null ? '' : String(v)))
    .join(' ');
}

const textesRecherche = new WeakMap<object, string>();

/** The record's text that a search looks into, normalised like a query. */
export function construireTexteRecherche(fiche: ValeursFiche): string {
  return normaliserRecherche(texteBrut(fiche));
}

/** The record's search text, computed once per record object. */
export function texteRecherche(fiche: ValeursFiche): string {
  let t = textesRecherche.get(fiche);
  if (t === undefined) {
    t = construireTexteRecherche(fiche);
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
 * Positions of the records in sorted order: amounts and whole numbers numerically (empty or
 * unreadable counts 0), dates in calendar order, other columns with French collation. Records
 * that compare equal keep their order.
 */
export function ordreTri(fiches: readonly ValeursFiche[], module: DescripteurModule, tri: Tri): Int32Array {
  const genre = genreTri(module, tri.colonne);
  const signe = tri.sens === 'desc' ? -1 : 1;
  const ordre = Int32Array.from(fiches, (_, i) => i);
  if (genre === 'nombre') {
    const cles = new Float64Array(fiches.length);
    fiches.forEach((f, i) => {
      const n = lireNombre(f[tri.colonne]);
      cles[i] = Number.isFinite(n) ? n : 0;
    });
    return ordre.sort((a, b) => (cles[a] - cles[b]) * signe || a - b);
  }
  const cles = fiches.map((f) => {
    const t = enTexte(f[tri.colonne]);
    return genre === 'date' ? francaisVersIso(t) : t;
  });
  if (genre === 'date') return ordre.sort((a, b) => (cles[a] < cles[b] ? -signe : cles[a] > cles[b] ? signe : a - b));
  return ordre.sort((a, b) => collationFrancaise.compare(cles[a], cles[b]) * signe || a - b);
}

/** Sorted copy of the list (see `ordreTri`). */
export function trierFiches<T extends ValeursFiche>(fiches: readonly T[], module: DescripteurModule, tri: Tri): T[] {
  return Array.from(ordreTri(fiches, module, tri), (i) => fiches[i]);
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

/** The records a search and a status filter keep: a flag per record, and their positions in order. */
interface Retenues {
  requete: string;
  filtre: string;
  garde: Uint8Array;
  indices: Int32Array;
}

/**
 * A loaded list made ready for the screen: every record's search text and status are built
 * once, and each sort order is computed once per column and direction. A keystroke then only
 * looks into those texts and walks the cached order. The search texts may be built a slice at
 * a time (`preparer`), while the screen is idle; a search asked before they are all built
 * finishes them first. The list itself must not be changed afterwards: reload and prepare
 * again instead.
 */
export class ListePreparee<T extends ValeursFiche> {
  private readonly textes: string[] = [];
  private readonly statuts: string[];
  private readonly ordres = new Map<string, Int32Array>();
  /** The last search and filter asked, and the records they keep (asked again for the indicators). */
  private derniere: Retenues | null = null;
  /** Per cached sort order, each record's place in it. */
  private readonly rangs = new Map<Int32Array, Int32Array>();
  /** Per indicator, what each record adds to it, and which records are samples; built when first asked. */
  private colonnes: { contributions: Float64Array[]; exemples: Uint8Array } | null = null;

  /** With `differer`, the search texts wait for `preparer` (or the first search). */
  constructor(
    readonly module: DescripteurModule,
    readonly fiches: readonly T[],
    differer = false,
  ) {
    const cle = champStatut(module)?.cle ?? 'statut';
    this.statuts = fiches.map((f) => enTexte(f[cle]));
    if (!differer) this.preparer(Infinity);
  }

  /** Whether every search text is built. */
  get prete(): boolean {
    return this.textes.length === this.fiches.length;
  }

  /** Builds the search texts of up to `nombre` more records; true once the whole list is ready. */
  preparer(nombre: number): boolean {
    const fin = Math.min(this.fiches.length, this.textes.length + nombre);
    for (let i = this.textes.length; i < fin; i++) this.textes.push(construireTexteRecherche(this.fiches[i]));
    return this.prete;
  }

  /** Which records the status filter and the search keep. */
  private retenues(vue: Vue): Retenues {
    const q = normaliserRecherche(vue.recherche);
    const d = this.derniere;
    if (d && d.requete === q && d.filtre === vue.filtreStatut) return d;
    // A query that contains the last one (a letter typed at the end, mostly) keeps a part of
    // what the last one kept: only those records are looked at again.
    const depart = d && d.filtre === vue.filtreStatut && q.includes(d.requete) ? d.indices : null;
    const retenues = { requete: q, filtre: vue.filtreStatut, ...this.filtrer(q, vue.filtreStatut, depart) };
    this.derniere = retenues;
    return retenues;
  }

  private filtrer(q: string, filtreStatut: string, depart: Int32Array | null): { garde: Uint8Array; indices: Int32Array } {
    const n = this.fiches.length;
    const garde = new Uint8Array(n);
    const indices = new Int32Array(depart ? depart.length : n);
    let k = 0;
    if (q !== '') this.preparer(Infinity);
    const tous = filtreStatut === FILTRE_TOUS;
    const nombre = depart ? depart.length : n;
    for (let j = 0; j < nombre; j++) {
      const i = depart ? depart[j] : j;
      if ((q === '' || this.textes[i].includes(q)) && (tous || this.statuts[i] === filtreStatut)) {
        garde[i] = 1;
        indices[k++] = i;
      }
    }
    return { garde, indices: indices.slice(0, k) };
  }

  ordre(tri: Tri): Int32Array {
    const cle = `${tri.sens}\u0000${tri.colonne}`;
    let ordre = this.ordres.get(cle);
    if (!ordre) {
      ordre = ordreTri(this.fiches, this.module, tri);
      this.ordres.set(cle, ordre);
    }
    return ordre;
  }

  /**
   * The module's indicators over the records this view keeps, without the samples unless
   * only samples are kept: the same figures as `calculerIndicateurs` over `baseIndicateurs`
   * of the view, summed from columns built once.
   */
  indicateurs(vue: Vue): ValeurIndicateur[] {
    const { indices } = this.retenues(vue);
    const { contributions, exemples } = this.colonnesIndicateurs();
    // One pass: the real records' sums, and the samples' apart, for when only samples are kept.
    const k = contributions.length;
    const reelles = new Float64Array(k);
    const echantillons = new Float64Array(k);
    let nombreReelles = 0;
    for (const i of indices) {
      const somme = exemples[i] ? echantillons : reelles;
      if (!exemples[i]) nombreReelles++;
      for (let j = 0; j < k; j++) somme[j] += contributions[j][i];
    }
    const base = nombreReelles > 0 ? reelles : echantillons;
    return this.module.indicateurs.map((ind, j) => ({ libelle: ind.libelle, valeur: base[j], estMontant: ind.estMontant }));
  }

  private colonnesIndicateurs(): { contributions: Float64Array[]; exemples: Uint8Array } {
    if (!this.colonnes) {
      const cleStatut = champStatut(this.module)?.cle ?? 'statut';
      this.colonnes = {
        contributions: this.module.indicateurs.map((ind) =>
          Float64Array.from(this.fiches, (f) => contributionIndicateur(ind.regle, f, cleStatut)),
        ),
        exemples: Uint8Array.from(this.fiches, (f) => (f.est_exemple === true ? 1 : 0)),
      };
    }
    return this.colonnes;
  }

  /** The same result as `appliquerVue` over this list. */
  appliquer(vue: Vue): T[] {
    const { garde, indices } = this.retenues(vue);
    if (!vue.tri) return Array.from(indices, (i) => this.fiches[i]);
    const ordre = this.ordre(vue.tri);
    // Few records kept: sort them by their place in the order rather than walk the whole order.
    if (indices.length * 8 < ordre.length) {
      const rang = this.rang(ordre);
      return Array.from(
        indices.slice().sort((a, b) => rang[a] - rang[b]),
        (i) => this.fiches[i],
      );
    }
    const resultat: T[] = [];
    for (const i of ordre) if (garde[i]) resultat.push(this.fiches[i]);
    return resultat;
  }

  private rang(ordre: Int32Array): Int32Array {
    let rang = this.rangs.get(ordre);
    if (!rang) {
      rang = new Int32Array(ordre.length);
      for (let p = 0; p < ordre.length; p++) rang[ordre[p]] = p;
      this.rangs.set(ordre, rang);
    }
    return rang;
  }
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
