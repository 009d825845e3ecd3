// The module's list: its records, the remembered first rows shown while they are read, the
// search, filter, sort and selection, and the scroll position kept across sub-views.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import { apercuListe, FILTRE_TOUS, ListePreparee, retenirApercuListe } from '../../core/liste';
import { selectionVisible } from '../../core/selection';
import { abonnerFichesChangees } from '../../core/fichesChangees';
import type { MemoireVues, VueModule } from '../shell/memoireVues';
import type { SousVueModule } from '../shell/contrat';
import type { OperationsModule } from './operations';
import { preparerQuandInactif } from './prechauffage';
import { clicEntete, doubleClicEntete, type TriEntete } from './triEntete';

export interface EntreesListe {
  module: DescripteurModule;
  formation: boolean;
  operations: OperationsModule;
  memoireVues: MemoireVues;
  /** Only this device's own database has a remembered first screen. */
  apercuPossible: boolean;
  collaborateurDistant: boolean;
  tablesDistantes: unknown;
  sousVue: SousVueModule;
  etroit: boolean;
  signalerErreur(message: string): void;
  /** A reload found the records again: an open sheet shows the fresh copy. */
  surRecharge(liste: Fiche[]): void;
}

export function useListeModule(e: EntreesListe) {
  const { module, formation, operations, memoireVues, apercuPossible, collaborateurDistant } = e;
  const [fiches, setFiches] = useState<Fiche[]>([]);
  const [chargement, setChargement] = useState(true);
  // The remembered first rows shown, inert, while the whole list is read.
  const [apercu, setApercu] = useState<Fiche[]>([]);
  const jetonApercu = useRef<object | null>(null);
  const [recherche, setRecherche] = useState('');
  const [filtre, setFiltre] = useState(FILTRE_TOUS);
  const [tri, setTri] = useState<TriEntete['tri']>(null);
  const avantClicTri = useRef<TriEntete['avantClic']>(null);
  const [selection, setSelection] = useState<Set<string>>(new Set());
  const scrollAttendu = useRef<number | null>(null);

  const vueParDefaut = (): VueModule => ({
    recherche: '',
    filtreStatut: FILTRE_TOUS,
    triColonne: module.triDefaut.colonne,
    triSens: module.triDefaut.sens,
    scrollY: 0,
  });
  const memoriser = (m: Partial<VueModule>) => memoireVues.modifier(module.id, m, vueParDefaut());

  const charger = async (): Promise<Fiche[]> => {
    try {
      const liste = await operations.charger(module);
      setFiches(liste);
      return liste;
    } catch (err) {
      e.signalerErreur(err instanceof Error ? err.message : String(err));
      return [];
    } finally {
      setChargement(false);
      jetonApercu.current = null;
      setApercu([]);
    }
  };

  const vueDefaut = (v: { recherche: string; filtreStatut: string; triColonne?: string; triSens?: string }) =>
    v.recherche === '' &&
    v.filtreStatut === FILTRE_TOUS &&
    v.triColonne === module.triDefaut.colonne &&
    v.triSens === module.triDefaut.sens;

  // Showing a module (also when training mode flips): its list as it was left.
  useEffect(() => {
    const vue = memoireVues.lire(module.id) ?? vueParDefaut();
    setSelection(new Set());
    setRecherche(vue.recherche);
    setFiltre(vue.filtreStatut);
    setTri(vue.triColonne ? { colonne: vue.triColonne, sens: vue.triSens } : null);
    avantClicTri.current = null;
    setChargement(true);
    setFiches([]);
    scrollAttendu.current = vue.scrollY;
    const jeton = {};
    jetonApercu.current = jeton;
    setApercu([]);
    // Asked before the whole list, so that it is not read behind it.
    if (apercuPossible && vueDefaut(vue) && vue.scrollY === 0) {
      apercuListe(module, formation).then(
        (premieres) => {
          if (jetonApercu.current === jeton) setApercu(premieres);
        },
        () => undefined,
      );
    }
    void charger();
  }, [module.id, formation, operations]);

  // Pulled tables changed on a collaborator's browser, or this table written from elsewhere
  // (a conflict settled over this screen): reload in place.
  const rechargerEnPlace = () => void charger().then(e.surRecharge);
  useEffect(() => {
    if (!collaborateurDistant) return;
    rechargerEnPlace();
  }, [e.tablesDistantes]);
  const rechargerRef = useRef(rechargerEnPlace);
  rechargerRef.current = rechargerEnPlace;
  useEffect(
    () =>
      abonnerFichesChangees((table) => {
        if (table === module.table && !collaborateurDistant) rechargerRef.current();
      }),
    [module.table, collaborateurDistant],
  );

  useEffect(() => {
    if (chargement || e.sousVue !== 'liste' || scrollAttendu.current === null) return;
    const y = scrollAttendu.current;
    const image = requestAnimationFrame(() => {
      window.scrollTo({ top: y, behavior: 'instant' as ScrollBehavior });
      scrollAttendu.current = null;
    });
    return () => cancelAnimationFrame(image);
  }, [chargement, e.sousVue]);

  // The list's position is remembered as the user scrolls it, so that it comes back after a
  // form, a sheet or another screen. Read at the time of each scroll: the form and sheet
  // scroll the window to the top as they open, which must not count.
  const listeEnPlace = useRef(false);
  listeEnPlace.current = !chargement && e.sousVue === 'liste';
  useEffect(() => {
    const suivre = () => {
      if (listeEnPlace.current && scrollAttendu.current === null) memoriser({ scrollY: window.scrollY });
    };
    window.addEventListener('scroll', suivre, { passive: true });
    return () => window.removeEventListener('scroll', suivre);
  }, []);

  // The search texts are built while the page is idle after the list loads; each keystroke
  // then scans them in one block and walks a sort order computed once.
  const preparee = useMemo(() => new ListePreparee(module, fiches, true), [module, fiches]);
  useEffect(() => (chargement ? undefined : preparerQuandInactif(preparee)), [preparee, chargement]);
  const listees = useMemo(
    () => preparee.appliquer({ recherche, filtreStatut: filtre, tri: tri ?? undefined }),
    [preparee, recherche, filtre, tri],
  );
  // The default view's first rows are remembered for the next opening of the list, and shown
  // while it is read only as long as that view is asked.
  const enVueDefaut = vueDefaut({ recherche, filtreStatut: filtre, triColonne: tri?.colonne, triSens: tri?.sens });
  useEffect(() => {
    if (!chargement && apercuPossible && enVueDefaut) retenirApercuListe(module, formation, listees);
  }, [listees, chargement]);
  const apercuVisible = chargement && apercu.length > 0 && !e.etroit && enVueDefaut;
  const indicateurs = useMemo(() => preparee.indicateurs({ recherche, filtreStatut: filtre }), [preparee, recherche, filtre]);
  // The selection's actions act on the selected records the list shows, never on ones a
  // search or filter has hidden since.
  const selectionnees = useMemo(() => selectionVisible(selection, listees), [selection, listees]);

  const changerRecherche = (t: string) => {
    setRecherche(t);
    memoriser({ recherche: t });
  };
  const changerFiltre = (f: string) => {
    setFiltre(f);
    memoriser({ filtreStatut: f });
  };
  const appliquerTri = (t: TriEntete) => {
    avantClicTri.current = t.avantClic;
    if (t.tri === tri) return;
    setTri(t.tri);
    memoriser({ triColonne: t.tri?.colonne ?? '', triSens: t.tri?.sens ?? 'asc' });
  };
  const trierPar = (cle: string, detailClic = 0) => appliquerTri(clicEntete({ tri, avantClic: avantClicTri.current }, cle, detailClic));
  /** A double click on a heading outside alignment mode: its first click has sorted; undo that. */
  const annulerPremierClicTri = (cle: string) => appliquerTri(doubleClicEntete({ tri, avantClic: avantClicTri.current }, cle));

  return {
    fiches,
    chargement,
    apercu,
    apercuVisible,
    recherche,
    filtre,
    tri,
    selection,
    setSelection,
    listees,
    indicateurs,
    selectionnees,
    charger,
    changerRecherche,
    changerFiltre,
    trierPar,
    annulerPremierClicTri,
    /** Keeps the list's position before a form or sheet scrolls to the top. */
    retenirScroll: () => memoriser({ scrollY: window.scrollY }),
    /** Back on the list: the position it was left at. */
    restaurerScroll: () => {
      scrollAttendu.current = memoireVues.lire(module.id)?.scrollY ?? 0;
    },
  };
}

export type ListeModule = ReturnType<typeof useListeModule>;
