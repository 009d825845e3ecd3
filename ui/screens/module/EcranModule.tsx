// The module screen: list, form and record sheet of one module, with their dialogs.
import './module.css';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { champStatut, valeursParDefaut, appliquerCalculs } from '../../core/catalogue';
import { CodesAutomatiques } from '../../core/codesAutomatiques';
import type { Fiche, ValeursFiche } from '../../core/fiche';
import { apercuListe, FILTRE_TOUS, ListePreparee, retenirApercuListe } from '../../core/liste';
import { formaterMontant, formaterNombreFrancais } from '../../core/nombres';
import { MESSAGE_SUPPRESSION_REFUS_MAITRE } from '../../core/mutations';
import { basculerSelection, basculerToutSelectionner, retirerDeSelection, selectionVisible } from '../../core/selection';
import {
  ID_ENTETE,
  appliquerChoixAlignement,
  enregistrerReglagesTableau,
  lireReglagesTableau,
  nombrePersonnalisations,
  reinitialiserReglagesTableau,
  type ReglagesTableau,
} from '../../documents/reglagesTableau';
import { Icone } from '../../documents/Icone';
import { SelecteurOrientation } from '../../documents/SelecteurOrientation';
import { EVENEMENT_ORIENTATIONS, lireOrientations, memoriserOrientation, type Orientations } from '../../documents/orientations';
import type { ProprietesEcranModule, SousVueModule } from '../shell/contrat';
import { EVENEMENT_RETOUR_MODULE } from '../shell/navigation';
import { actionsDocuments, type ContexteDocument } from '../../documents/actionsDocuments';
// Registers the preview, print, WhatsApp and CSV actions (the PDF builder itself loads on first use).
import '../../documents/actionsModule';
import { BarreAlignement, type CibleAlignement } from './BarreAlignement';
import { BarreProgressionCsv } from './BarreProgressionCsv';
import { useCsvModule } from './csvModule';
import { ecrireBrouillon, effacerBrouillon, lireBrouillon, valeursNouveauFormulaire } from './brouillons';
import { DialogueNonEnregistre, DialogueSuppression, FeuilleActionsLigne, type ActionLigne } from './Dialogues';
import { refus } from './droits';
import { FicheDetail, type BoutonFiche } from './FicheDetail';
import { Formulaire, LARGEUR_TELEPHONE } from './Formulaire';
import { ListeLarge } from './ListeLarge';
import { ListeTelephone } from './ListeTelephone';
import type { OperationsModule } from './operations';
import { operationsLocales } from './operationsLocales';
import { preparerQuandInactif } from './prechauffage';
import { MESSAGE_WHATSAPP, resumeWhatsApp } from '../../documents/resumeWhatsApp';
import { sauvegarderFormulaire } from './sauvegarde';
import { ligneCompteur, referenceFiche, TEXTE_CHARGEMENT } from './textesListe';
import { clicEntete, doubleClicEntete, type TriEntete } from './triEntete';
import { uneALaFois } from '../../core/uneALaFois';
import { PanneauMessage } from '../composants/PanneauMessage';
import { abonnerFichesChangees } from '../../core/fichesChangees';

export interface ProprietesEcranModuleComplet extends ProprietesEcranModule {
  /** Replaces the record operations (tests and measurements). */
  operations?: OperationsModule;
}

interface DemandeSuppression {
  /** The records as the list showed them: a record changed since goes to the conflict dialog. */
  fiches: Fiche[];
  ids: string[];
  libelle: string;
}

const largeurFenetre = (): number => (typeof window === 'undefined' ? 1024 : window.innerWidth || 1024);

const rien = (): void => undefined;
/** A wide list that nothing can be done in: no selection, no alignment, no action. */
const LISTE_INERTE = {
  selection: new Set<string>() as ReadonlySet<string>,
  modeAlignement: false,
  cible: null,
  surTri: rien,
  surSelection: rien,
  surToutSelectionner: rien,
  surCible: rien,
  surOuvrir: rien,
  surModifier: rien,
};

export function EcranModule(props: ProprietesEcranModuleComplet) {
  const { module, devise, memoireVues } = props;
  const droits = props.session.permissions;
  const formation = props.modeFormation;
  const collaborateurDistant = Boolean(props.tablesDistantes) && !formation;

  // Pulled tables are read when loading: a fresh pull reloads the list (below) without
  // starting the screen afresh, so an open form stays open.
  const tablesDistantes = useRef(props.tablesDistantes);
  tablesDistantes.current = props.tablesDistantes;
  const operations = useMemo<OperationsModule>(
    () =>
      props.operations ??
      operationsLocales({
        acteur: { identifiant: props.identifiant, role: props.role },
        formation,
        tablesTirees: collaborateurDistant ? () => tablesDistantes.current : undefined,
        envoyerMutation: props.envoyerMutation,
      }),
    [props.operations, props.identifiant, props.role, formation, collaborateurDistant, props.envoyerMutation],
  );

  const [sousVue, setSousVue] = useState<SousVueModule>('liste');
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
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [edition, setEdition] = useState<Fiche | null>(null);
  const [valeurs, setValeurs] = useState<ValeursFiche>({});
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [nonEnregistre, setNonEnregistre] = useState(false);
  const [message, setMessage] = useState('');
  const [suppression, setSuppression] = useState<DemandeSuppression | null>(null);
  const [dialogueNonEnregistre, setDialogueNonEnregistre] = useState(false);
  const [actionsLigne, setActionsLigne] = useState<Fiche | null>(null);
  const [outils, setOutils] = useState(false);
  const [reglages, setReglages] = useState<ReglagesTableau>(() => lireReglagesTableau(module.id));
  const [modeAlignement, setModeAlignement] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [largeur, setLargeur] = useState(largeurFenetre);
  const [orientations, setOrientations] = useState<Orientations>(lireOrientations);
  const scrollAttendu = useRef<number | null>(null);
  const fichierCsv = useRef<HTMLInputElement>(null);
  const [enregistrementEnCours, setEnregistrementEnCours] = useState(false);
  const unEnregistrement = useMemo(() => uneALaFois(setEnregistrementEnCours), []);
  const uneSuppression = useMemo(() => uneALaFois(), []);

  const etroit = largeur < LARGEUR_TELEPHONE;
  const statut = champStatut(module);
  const docs = actionsDocuments();
  const ctxDoc: ContexteDocument = { module, structure: props.structure, devise, message: setMessage };

  useEffect(() => {
    const suivre = () => setLargeur(largeurFenetre());
    window.addEventListener('resize', suivre);
    return () => window.removeEventListener('resize', suivre);
  }, []);

  const vueParDefaut = () => ({
    recherche: '',
    filtreStatut: FILTRE_TOUS,
    triColonne: module.triDefaut.colonne,
    triSens: module.triDefaut.sens,
    scrollY: 0,
  });
  const memoriser = (m: Parameters<typeof memoireVues.modifier>[1]) => memoireVues.modifier(module.id, m, vueParDefaut());

  const charger = async (): Promise<Fiche[]> => {
    try {
      const liste = await operations.charger(module);
      setFiches(liste);
      return liste;
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
      return [];
    } finally {
      setChargement(false);
      jetonApercu.current = null;
      setApercu([]);
    }
  };

  // Only this device's own database has a remembered first screen.
  const apercuPossible = !props.operations && !collaborateurDistant;
  const vueDefaut = (v: { recherche: string; filtreStatut: string; triColonne?: string; triSens?: string }) =>
    v.recherche === '' && v.filtreStatut === FILTRE_TOUS && v.triColonne === module.triDefaut.colonne && v.triSens === module.triDefaut.sens;

  // Showing a module (also when training mode flips): back to its list as it was left.
  useEffect(() => {
    const vue = memoireVues.lire(module.id) ?? vueParDefaut();
    setSousVue('liste');
    setFicheOuverte(null);
    setSelection(new Set());
    setEdition(null);
    setValeurs({});
    setErreurs({});
    setNonEnregistre(false);
    setMessage('');
    setSuppression(null);
    setDialogueNonEnregistre(false);
    setActionsLigne(null);
    setOutils(false);
    setModeAlignement(false);
    setCible(null);
    setRecherche(vue.recherche);
    setFiltre(vue.filtreStatut);
    setTri(vue.triColonne ? { colonne: vue.triColonne, sens: vue.triSens } : null);
    avantClicTri.current = null;
    setReglages(lireReglagesTableau(module.id));
    setOrientations(lireOrientations());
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

  // An orientation chosen elsewhere (in the document viewer) shows in this screen's selectors too.
  useEffect(() => {
    const suivre = () => setOrientations(lireOrientations());
    window.addEventListener(EVENEMENT_ORIENTATIONS, suivre);
    return () => window.removeEventListener(EVENEMENT_ORIENTATIONS, suivre);
  }, []);

  // Pulled tables changed on a collaborator's browser: reload, and refresh an open sheet.
  const rechargerEnPlace = () =>
    void charger().then((liste) => {
      setFicheOuverte((f) => (f ? liste.find((x) => x.id === f.id) ?? f : f));
    });
  useEffect(() => {
    if (!collaborateurDistant) return;
    rechargerEnPlace();
  }, [props.tablesDistantes]);

  // This table written from elsewhere (a conflict settled over this screen): the same.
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
    if (chargement || sousVue !== 'liste' || scrollAttendu.current === null) return;
    const y = scrollAttendu.current;
    const image = requestAnimationFrame(() => {
      window.scrollTo({ top: y, behavior: 'instant' as ScrollBehavior });
      scrollAttendu.current = null;
    });
    return () => cancelAnimationFrame(image);
  }, [chargement, sousVue]);

  // The list's position is remembered as the user scrolls it, so that it comes back after a
  // form, a sheet or another screen. Read at the time of each scroll: the form and sheet
  // scroll the window to the top as they open, which must not count.
  const listeEnPlace = useRef(false);
  listeEnPlace.current = !chargement && sousVue === 'liste';
  useEffect(() => {
    const suivre = () => {
      if (listeEnPlace.current && scrollAttendu.current === null) memoriser({ scrollY: window.scrollY });
    };
    window.addEventListener('scroll', suivre, { passive: true });
    return () => window.removeEventListener('scroll', suivre);
  }, []);

  // The shell hears of the sub-view and of unsaved input before the frame is painted, so
  // that its bars and its guard never disagree with what the screen shows.
  useLayoutEffect(() => props.signalerSousVue(sousVue), [sousVue]);
  useLayoutEffect(() => props.signalerSaisieNonEnregistree(sousVue === 'formulaire' && nonEnregistre), [sousVue, nonEnregistre]);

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
  const apercuVisible = chargement && apercu.length > 0 && !etroit && enVueDefaut;
  const indicateurs = useMemo(
    () => preparee.indicateurs({ recherche, filtreStatut: filtre }),
    [preparee, recherche, filtre],
  );

  const retenirScroll = () => memoriser({ scrollY: window.scrollY });

  const revenirALaListe = () => {
    setSousVue('liste');
    setEdition(null);
    setValeurs({});
    setErreurs({});
    setNonEnregistre(false);
    setDialogueNonEnregistre(false);
    scrollAttendu.current = memoireVues.lire(module.id)?.scrollY ?? 0;
  };

  const quitterSousVue = (force = false) => {
    if (sousVue === 'formulaire' && nonEnregistre && !force) {
      setDialogueNonEnregistre(true);
      return;
    }
    revenirALaListe();
  };

  const ouvrirNouveau = () => {
    const r = refus('creer', droits);
    if (r) {
      setMessage(r);
      return;
    }
    retenirScroll();
    const codes = new CodesAutomatiques(module, fiches);
    setValeurs(valeursNouveauFormulaire(valeursParDefaut(module, new Date(), (p, t) => codes.nouveau(p, t)), lireBrouillon(module.id, formation)));
    setEdition(null);
    setErreurs({});
    setNonEnregistre(false);
    setMessage('');
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const ouvrirEdition = (f: Fiche) => {
    const r = refus('modifier', droits);
    if (r) {
      setMessage(r);
      return;
    }
    if (sousVue === 'liste') retenirScroll();
    const v: ValeursFiche = { id: f.id };
    for (const c of module.champs) v[c.cle] = f[c.cle] ?? '';
    setValeurs(appliquerCalculs(module, v));
    setEdition(f);
    setErreurs({});
    setNonEnregistre(false);
    setMessage('');
    setActionsLigne(null);
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const ouvrirFiche = (f: Fiche) => {
    retenirScroll();
    setFicheOuverte(f);
    setActionsLigne(null);
    setSousVue('fiche');
    window.scrollTo(0, 0);
  };

  const changerChamp = (cle: string, valeur: unknown) => {
    setValeurs((avant) => {
      const suivant = appliquerCalculs(module, { ...avant, [cle]: valeur });
      if (!edition) ecrireBrouillon(module.id, formation, suivant);
      return suivant;
    });
    setNonEnregistre(true);
  };

  // One save at a time: a second click or Enter while the first runs writes nothing.
  const enregistrer = () =>
    unEnregistrement(async () => {
      const issue = await sauvegarderFormulaire({ module, valeurs, ficheEditee: edition, peutEcrire: droits.peutEcrire, operations });
      setDialogueNonEnregistre(false);
      switch (issue.genre) {
        case 'refus':
          setMessage(issue.message);
          return;
        case 'erreurs':
          setErreurs(issue.erreurs);
          return;
        case 'echec':
          setMessage(issue.message);
          if (issue.conflit) revenirALaListe();
          return;
        case 'succes':
          if (!edition) effacerBrouillon(module.id, formation);
          revenirALaListe();
          if (issue.fiche) setFicheOuverte(issue.fiche);
          setMessage(issue.message);
          await charger();
          props.signalerDonneesModifiees();
      }
    });

  const demanderSuppression = (vues: Fiche[], libelle: string) => {
    const ids = vues.map((f) => f.id);
    const r = refus('supprimer', droits);
    if (r) {
      setMessage(r);
      return;
    }
    setActionsLigne(null);
    setSuppression({ fiches: vues, ids, libelle });
  };

  const confirmerSuppression = (demande: DemandeSuppression) =>
    uneSuppression(async () => {
      const r = refus('supprimer', droits);
      setSuppression(null);
      if (r) {
        setMessage(r);
        return;
      }
      const resultat = await operations.supprimer(module, demande.fiches);
      if (!resultat.ok) {
        if (resultat.nb > 0) {
          // Some were deleted; the others changed after they were seen and wait in the conflict dialog.
          setSelection((s) => retirerDeSelection(s, demande.ids));
          props.signalerDonneesModifiees();
        }
        const erreur = resultat.erreur instanceof Error ? resultat.erreur.message : resultat.erreur ? String(resultat.erreur) : '';
        setMessage(resultat.message || erreur || MESSAGE_SUPPRESSION_REFUS_MAITRE);
        await charger();
        return;
      }
      setSelection((s) => retirerDeSelection(s, demande.ids));
      if (ficheOuverte && demande.ids.includes(ficheOuverte.id)) {
        setFicheOuverte(null);
        if (sousVue === 'fiche') revenirALaListe();
      }
      await charger();
      props.signalerDonneesModifiees();
      setMessage(resultat.message || `${demande.ids.length} élément(s) supprimé(s) définitivement.`);
    });

  // Back: close what is open, one thing at a time; on a bare list the shell takes over.
  const etatRetour = useRef<() => boolean>(() => false);
  etatRetour.current = () => {
    if (actionsLigne) setActionsLigne(null);
    else if (dialogueNonEnregistre) setDialogueNonEnregistre(false);
    else if (outils) setOutils(false);
    else if (suppression) setSuppression(null);
    else if (sousVue !== 'liste') quitterSousVue();
    else return false;
    return true;
  };
  useEffect(() => {
    const surRetour = (e: Event) => {
      if (etatRetour.current()) e.preventDefault();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
  }, []);

  const changerRecherche = (t: string) => {
    setRecherche(t);
    memoriser({ recherche: t });
  };
  const changerFiltre = (f: string) => {
    setFiltre(f);
    memoriser({ filtreStatut: f });
  };
  const appliquerTri = (e: TriEntete) => {
    avantClicTri.current = e.avantClic;
    if (e.tri === tri) return;
    setTri(e.tri);
    memoriser({ triColonne: e.tri?.colonne ?? '', triSens: e.tri?.sens ?? 'asc' });
  };
  const trierPar = (cle: string, detailClic = 0) => appliquerTri(clicEntete({ tri, avantClic: avantClicTri.current }, cle, detailClic));

  const stockerReglages = (r: ReglagesTableau) => setReglages(enregistrerReglagesTableau(module.id, r));
  const viserCellule = (c: CibleAlignement, activer: boolean) => {
    // A double click on a heading outside alignment mode: its first click has sorted; undo that.
    if (activer && !modeAlignement && c.idFiche === ID_ENTETE) appliquerTri(doubleClicEntete({ tri, avantClic: avantClicTri.current }, c.cle));
    setCible(c);
    if (activer) setModeAlignement(true);
  };
  const basculerAlignement = () => {
    setOutils(false);
    if (!modeAlignement && !cible && listees.length > 0) {
      const cle = module.colonnes[0];
      const champ = module.champs.find((c) => c.cle === cle);
      setCible({ idFiche: listees[0].id, cle, rang: 1, libelle: champ?.libelle ?? cle, portee: 'cellule' });
    }
    setModeAlignement(!modeAlignement);
  };

  const csv = useCsvModule({
    module,
    docs,
    ctxDoc,
    droits,
    operations,
    fiches,
    apresImport: async () => {
      await charger();
      props.signalerDonneesModifiees();
    },
  });

  // The selection's actions act on the selected records the list shows, never on ones a
  // search or filter has hidden since.
  const selectionnees = useMemo(() => selectionVisible(selection, listees), [selection, listees]);
  const titreSelection = `${module.nom} — Sélection (${selectionnees.length})`;
  const videTotal = !chargement && fiches.length === 0;
  const aucunResultat = !chargement && fiches.length > 0 && listees.length === 0;

  const panneauMessage = (
    <PanneauMessage message={message} fermer={() => setMessage('')} classe="mavelo-message" classeBouton="mavelo-btn mavelo-btn-petit" />
  );

  const dialogues = (
    <>
      {suppression && (
        <DialogueSuppression libelle={suppression.libelle} surAnnuler={() => setSuppression(null)} surConfirmer={() => void confirmerSuppression(suppression)} />
      )}
      {dialogueNonEnregistre && (
        <DialogueNonEnregistre
          surContinuer={() => setDialogueNonEnregistre(false)}
          surAbandonner={() => revenirALaListe()}
          enCours={enregistrementEnCours}
          surEnregistrer={() => void enregistrer()}
        />
      )}
      {actionsLigne && (
        <FeuilleActionsLigne
          reference={referenceFiche(actionsLigne)}
          surFermer={() => setActionsLigne(null)}
          actions={[
            { texte: 'Ouvrir la fiche détaillée', icone: 'apercu', action: () => ouvrirFiche(actionsLigne) },
            ...(droits.peutEcrire ? [{ texte: "Modifier l'enregistrement", icone: 'crayon', action: () => ouvrirEdition(actionsLigne) }] : []),
            ...(docs
              ? [
                  { texte: 'Aperçu & PDF A4', icone: 'exporter', action: () => docs.apercu(ctxDoc, 'fiche', [actionsLigne], module.objetCentral) },
                  { texte: 'Imprimer A4', icone: 'imprimer', action: () => docs.imprimer(ctxDoc, 'fiche', [actionsLigne], module.objetCentral) },
                ]
              : []),
            ...(droits.peutSupprimer
              ? [{ texte: 'Supprimer', icone: 'corbeille', danger: true, action: () => demanderSuppression([actionsLigne], referenceFiche(actionsLigne)) }]
              : []),
          ] as ActionLigne[]}
        />
      )}
    </>
  );

  if (sousVue !== 'liste') {
    const titre = sousVue === 'fiche' ? 'Fiche · ' : edition ? 'Modifier · ' : 'Nouveau · ';
    const actionsFiche: BoutonFiche[] = [];
    if (sousVue === 'fiche' && ficheOuverte) {
      const f = ficheOuverte;
      if (droits.peutSupprimer)
        actionsFiche.push({
          texte: 'Supprimer',
          icone: 'corbeille',
          genre: 'danger',
          action: () => demanderSuppression([f], `cette fiche (${module.objetCentral})`),
        });
      if (droits.peutEcrire) actionsFiche.push({ texte: 'Modifier', icone: 'crayon', action: () => ouvrirEdition(f) });
      if (docs?.partagerWhatsApp) {
        const partager = docs.partagerWhatsApp;
        actionsFiche.push({
          texte: 'WhatsApp',
          icone: 'partage',
          action: () => {
            partager(ctxDoc, resumeWhatsApp(module, f, props.structure.nomOrganisme, devise));
            setMessage(MESSAGE_WHATSAPP);
          },
        });
      }
      if (docs) {
        actionsFiche.push({ texte: 'Imprimer', icone: 'imprimer', action: () => docs.imprimer(ctxDoc, 'fiche', [f], module.objetCentral) });
        actionsFiche.push({
          texte: 'Aperçu & PDF A4',
          icone: 'apercu',
          genre: 'primaire',
          action: () => docs.apercu(ctxDoc, 'fiche', [f], module.objetCentral),
        });
      }
    }
    return (
      <div class="mavelo-ecran-module">
        <div class="mavelo-barre-contexte">
          <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={() => quitterSousVue()}>
            <Icone nom="chevron-gauche" /> Retour
          </button>
          <span class="mavelo-barre-titre">
            {titre}
            {module.objetCentral}
          </span>
          <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={() => quitterSousVue()}>
            {sousVue === 'fiche' ? 'Fermer' : 'Annuler'}
          </button>
        </div>
        {panneauMessage}
        {sousVue === 'formulaire' ? (
          <Formulaire
            module={module}
            valeurs={valeurs}
            erreurs={erreurs}
            edition={edition !== null}
            devise={devise}
            largeurFenetre={largeur}
            surEntrainement={!edition && !formation ? props.pratiquerFormulaire : undefined}
            surChangement={changerChamp}
            enCours={enregistrementEnCours}
            surAnnuler={() => quitterSousVue()}
            surSoumettre={() => void enregistrer()}
          />
        ) : (
          ficheOuverte && (
            <FicheDetail
              module={module}
              fiche={ficheOuverte}
              devise={devise}
              actions={actionsFiche}
              rangOrientation={(droits.peutSupprimer ? 1 : 0) + (droits.peutEcrire ? 1 : 0)}
              orientation={
                <SelecteurOrientation
                  genre="fiche"
                  valeur={orientations.fiche}
                  compact
                  onChange={(o) => setOrientations(memoriserOrientation('fiche', o))}
                />
              }
            />
          )
        )}
        {dialogues}
      </div>
    );
  }

  const typeCible = cible ? module.champs.find((c) => c.cle === cible.cle)?.type ?? 'texte' : 'texte';
  const personnalisations = nombrePersonnalisations(reglages);

  return (
    <div class="mavelo-ecran-module">
      <header class="mavelo-module-entete">
        <div class="mavelo-module-titres">
          <h1>{module.nom}</h1>
          <p class="mavelo-module-compteur">
            {apercuVisible ? TEXTE_CHARGEMENT : ligneCompteur(listees, droits.peutEcrire)}
          </p>
        </div>
        <div class="mavelo-module-outils">
          {etroit && docs && (
            <button
              type="button"
              class="mavelo-btn mavelo-btn-petit"
              title="PDF / Imprimer la liste"
              disabled={listees.length === 0}
              onClick={() => docs.apercu(ctxDoc, 'liste', listees, `État — ${module.nom}`)}
            >
              <Icone nom="imprimer" /> PDF
            </button>
          )}
          <button type="button" class="mavelo-btn mavelo-btn-petit" aria-expanded={outils} onClick={() => setOutils(!outils)}>
            <Icone nom="parametres" /> Outils {outils ? '▴' : '▾'}
          </button>
        </div>
      </header>
      {outils && (
        <div class="mavelo-tiroir-outils">
          {droits.peutEcrire && docs?.importerCsv && (
            <button type="button" class="mavelo-btn" disabled={csv.enCours} onClick={() => (setOutils(false), fichierCsv.current?.click())}>
              <Icone nom="importer" /> Importer CSV
            </button>
          )}
          {docs?.exporterCsv && (
            <button
              type="button"
              class="mavelo-btn"
              disabled={listees.length === 0 || csv.enCours}
              onClick={() => (setOutils(false), void csv.exporter(listees))}
            >
              <Icone nom="exporter" /> CSV
            </button>
          )}
          <SelecteurOrientation
            genre="liste"
            valeur={orientations.liste}
            onChange={(o) => setOrientations(memoriserOrientation('liste', o))}
          />
          <button
            type="button"
            class={`mavelo-btn${modeAlignement ? ' mavelo-actif' : ''}`}
            title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
            aria-pressed={modeAlignement}
            onClick={basculerAlignement}
          >
            Alignement{personnalisations > 0 ? ` (${personnalisations})` : ''}
          </button>
          {docs && (
            <>
              <button
                type="button"
                class="mavelo-btn mavelo-btn-primaire"
                disabled={listees.length === 0}
                onClick={() => (setOutils(false), docs.apercu(ctxDoc, 'liste', listees, `État — ${module.nom}`))}
              >
                <Icone nom="apercu" /> PDF / Imprimer la liste
              </button>
              <button
                type="button"
                class="mavelo-btn"
                onClick={() => (setOutils(false), docs.apercu(ctxDoc, 'vierge', [], `Fiche de saisie vierge — ${module.nom}`))}
              >
                <Icone nom="document" /> Fiche vierge papier
              </button>
            </>
          )}
        </div>
      )}
      <input ref={fichierCsv} type="file" accept=".csv,text/csv" hidden onChange={(e) => void csv.fichierChoisi(e)} />
      {panneauMessage}
      {csv.progression && <BarreProgressionCsv {...csv.progression} annuler={csv.annuler} />}
      <div class="mavelo-indicateurs">
        {indicateurs.map((i) => (
          <div class="mavelo-tuile">
            <div class="mavelo-tuile-libelle">{i.libelle}</div>
            {/* Nothing is summed before the whole list is read. */}
            <div class="mavelo-tuile-valeur">
              {chargement ? '…' : i.estMontant ? formaterMontant(i.valeur, devise) : formaterNombreFrancais(i.valeur, 2)}
            </div>
          </div>
        ))}
      </div>
      <div class="mavelo-barre-liste">
        <input
          type="search"
          class="mavelo-recherche"
          placeholder="Rechercher…"
          aria-label={`Rechercher dans ${module.nom}`}
          value={recherche}
          onInput={(e) => changerRecherche((e.currentTarget as HTMLInputElement).value)}
        />
        <select aria-label="Filtrer par statut" value={filtre} onChange={(e) => changerFiltre((e.currentTarget as HTMLSelectElement).value)}>
          <option value={FILTRE_TOUS}>Tous</option>
          {(statut?.options ?? []).map((o) => (
            <option value={o}>{o}</option>
          ))}
        </select>
        {droits.peutEcrire && (
          <button type="button" class="mavelo-btn mavelo-btn-primaire mavelo-btn-ajout" aria-label={`Ajouter ${module.objetCentral}`} onClick={ouvrirNouveau}>
            +
          </button>
        )}
      </div>
      {selectionnees.length > 0 && (
        <div class="mavelo-barre-selection">
          {droits.peutSupprimer && (
            <button
              type="button"
              class="mavelo-btn mavelo-btn-danger"
              onClick={() => demanderSuppression(selectionnees, `${selectionnees.length} élément(s) sélectionné(s)`)}
            >
              <Icone nom="corbeille" /> Supprimer ({selectionnees.length})
            </button>
          )}
          {docs && (
            <>
              <button
                type="button"
                class="mavelo-btn"
                onClick={() => docs.apercu(ctxDoc, 'liste', selectionnees, titreSelection)}
              >
                <Icone nom="apercu" /> PDF / Imprimer la sélection ({selectionnees.length})
              </button>
              <button
                type="button"
                class="mavelo-btn"
                onClick={() => docs.imprimer(ctxDoc, 'liste', selectionnees, titreSelection)}
              >
                <Icone nom="imprimer" /> Imprimer
              </button>
            </>
          )}
        </div>
      )}
      {modeAlignement && listees.length > 0 && (
        <BarreAlignement
          reglages={reglages}
          cible={cible}
          typeCible={typeCible}
          surPortee={(portee) => cible && setCible({ ...cible, portee })}
          surChoix={(choix) =>
            stockerReglages(appliquerChoixAlignement(reglages, cible ? { idFiche: cible.portee === 'colonne' ? ID_ENTETE : cible.idFiche, cle: cible.cle } : null, cible?.portee ?? 'cellule', choix))
          }
          surReinitialiser={() => setReglages(reinitialiserReglagesTableau(module.id))}
        />
      )}
      {apercuVisible ? (
        // The list as it was last shown, until the whole store is read: nothing in it answers yet.
        <div class="mavelo-apercu-liste" inert aria-busy="true">
          <ListeLarge {...LISTE_INERTE} module={module} fiches={apercu} devise={devise} tri={tri} reglages={reglages} peutEcrire={droits.peutEcrire} />
        </div>
      ) : chargement ? (
        <p class="mavelo-etat-liste">{TEXTE_CHARGEMENT}</p>
      ) : videTotal ? (
        <div class="mavelo-etat-liste">
          <p>Aucun élément enregistré dans {module.nom}.</p>
          {droits.peutEcrire && (
            <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={ouvrirNouveau}>
              <Icone nom="ajouter" /> Créer le premier élément
            </button>
          )}
        </div>
      ) : aucunResultat ? (
        <div class="mavelo-etat-liste">
          <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
          <button type="button" class="mavelo-btn" onClick={() => (changerRecherche(''), changerFiltre(FILTRE_TOUS))}>
            Effacer les filtres
          </button>
        </div>
      ) : etroit && !modeAlignement ? (
        <ListeTelephone
          module={module}
          fiches={listees}
          devise={devise}
          selection={selection}
          tri={tri}
          surTri={trierPar}
          surSelection={(id) => setSelection((s) => basculerSelection(s, id))}
          surToutSelectionner={() => setSelection((s) => basculerToutSelectionner(s, listees))}
          surOuvrir={ouvrirFiche}
          surActions={setActionsLigne}
        />
      ) : (
        <ListeLarge
          module={module}
          fiches={listees}
          devise={devise}
          selection={selection}
          tri={tri}
          reglages={reglages}
          modeAlignement={modeAlignement}
          cible={cible}
          peutEcrire={droits.peutEcrire}
          surTri={trierPar}
          surSelection={(id) => setSelection((s) => basculerSelection(s, id))}
          surToutSelectionner={() => setSelection((s) => basculerToutSelectionner(s, listees))}
          surCible={viserCellule}
          surOuvrir={ouvrirFiche}
          surModifier={ouvrirEdition}
        />
      )}
      {dialogues}
    </div>
  );
}
