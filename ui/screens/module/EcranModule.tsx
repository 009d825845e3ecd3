// The module screen: list, form and record sheet of one module, with their dialogs.
import './module.css';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { champStatut } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import { FILTRE_TOUS } from '../../core/liste';
import { formaterMontant, formaterNombreFrancais } from '../../core/nombres';
import { retirerDeSelection } from '../../core/selection';
import { Icone } from '../../widgets/Icone';
import { SelecteurOrientation } from '../../documents/SelecteurOrientation';
import { EVENEMENT_ORIENTATIONS, lireOrientations, memoriserOrientation, type Orientations } from '../../documents/orientations';
import type { ProprietesEcranModule, SousVueModule } from '../shell/contrat';
import { EVENEMENT_RETOUR_MODULE } from '../shell/navigation';
import { actionsDocuments, type ContexteDocument } from '../../documents/actionsDocuments';
// Registers the preview, print, WhatsApp and CSV actions (the PDF builder itself loads on first use).
import '../../documents/actionsModule';
import { actionsLigne, boutonsFiche, type ContexteActionsFiche } from './actionsFiche';
import { BarreAlignement } from './BarreAlignement';
import { BarreProgressionCsv } from './BarreProgressionCsv';
import { useCsvModule } from './csvModule';
import { DialogueNonEnregistre, DialogueSuppression, FeuilleActionsLigne } from './Dialogues';
import { refus } from '../../core/droits';
import { FicheDetail } from './FicheDetail';
import { Formulaire, LARGEUR_TELEPHONE } from './Formulaire';
import type { OperationsModule } from './operations';
import { operationsLocales } from './operationsLocales';
import { ligneCompteur, TEXTE_CHARGEMENT } from './textesListe';
import { referenceFiche } from '../../core/referenceFiche';
import { TiroirOutils } from './TiroirOutils';
import { EditionGardee, MESSAGE_EDITION_EN_ATTENTE } from './EditionGardee';
import { useDialoguesModule } from './useDialoguesModule';
import { useFormulaireModule } from './useFormulaireModule';
import { useListeModule } from './useListeModule';
import { CorpsListe } from './CorpsListe';
import { useAlignementModule } from './useAlignementModule';
import { PanneauMessage } from '../composants/PanneauMessage';

export interface ProprietesEcranModuleComplet extends ProprietesEcranModule {
  /** Replaces the record operations (tests and measurements). */
  operations?: OperationsModule;
}

const largeurFenetre = (): number => (typeof window === 'undefined' ? 1024 : window.innerWidth || 1024);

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
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [message, setMessage] = useState('');
  const [largeur, setLargeur] = useState(largeurFenetre);
  const [orientations, setOrientations] = useState<Orientations>(lireOrientations);
  const fichierCsv = useRef<HTMLInputElement>(null);

  const etroit = largeur < LARGEUR_TELEPHONE;
  const statut = champStatut(module);
  const docs = actionsDocuments();
  const ctxDoc: ContexteDocument = { module, structure: props.structure, devise, message: setMessage };

  useEffect(() => {
    const suivre = () => setLargeur(largeurFenetre());
    window.addEventListener('resize', suivre);
    return () => window.removeEventListener('resize', suivre);
  }, []);

  const liste = useListeModule({
    module,
    formation,
    operations,
    memoireVues,
    apercuPossible: !props.operations && !collaborateurDistant,
    collaborateurDistant,
    tablesDistantes: props.tablesDistantes,
    sousVue,
    etroit,
    signalerErreur: setMessage,
    surRecharge: (fiches) => setFicheOuverte((f) => (f ? (fiches.find((x) => x.id === f.id) ?? f) : f)),
  });
  const { fiches, chargement, listees } = liste;

  const dialogues = useDialoguesModule({
    module,
    droits,
    operations,
    message: setMessage,
    retirerDeSelection: (ids) => liste.setSelection((s) => retirerDeSelection(s, ids)),
    apresSuppression: (ids) => {
      if (ficheOuverte && ids.includes(ficheOuverte.id)) {
        setFicheOuverte(null);
        if (sousVue === 'fiche') revenirALaListe();
      }
    },
    recharger: liste.charger,
    signalerDonneesModifiees: props.signalerDonneesModifiees,
  });

  const revenirALaListe = () => {
    setSousVue('liste');
    formulaire.fermer();
    dialogues.setNonEnregistre(false);
    liste.restaurerScroll();
  };

  const formulaire = useFormulaireModule({
    module,
    formation,
    peutEcrire: droits.peutEcrire,
    operations,
    message: setMessage,
    revenirALaListe,
    apresReponse: () => dialogues.setNonEnregistre(false),
    apresSucces: async (fiche, texte) => {
      if (fiche) setFicheOuverte(fiche);
      setMessage(texte);
      await liste.charger();
      props.signalerDonneesModifiees();
    },
  });
  const { edition } = formulaire;

  // Showing a module (also when training mode flips): back to its list as it was left.
  useEffect(() => {
    setSousVue('liste');
    setFicheOuverte(null);
    formulaire.vider();
    setMessage('');
    dialogues.toutFermer();
    setOrientations(lireOrientations());
  }, [module.id, formation, operations]);

  // An orientation chosen elsewhere (in the document viewer) shows in this screen's selectors too.
  useEffect(() => {
    const suivre = () => setOrientations(lireOrientations());
    window.addEventListener(EVENEMENT_ORIENTATIONS, suivre);
    return () => window.removeEventListener(EVENEMENT_ORIENTATIONS, suivre);
  }, []);

  // The shell hears of the sub-view and of unsaved input before the frame is painted, so
  // that its bars and its guard never disagree with what the screen shows.
  useLayoutEffect(() => props.signalerSousVue(sousVue), [sousVue]);
  useLayoutEffect(
    () => props.signalerSaisieNonEnregistree(sousVue === 'formulaire' && formulaire.nonEnregistre),
    [sousVue, formulaire.nonEnregistre],
  );

  const quitterSousVue = (force = false) => {
    if (sousVue === 'formulaire' && formulaire.nonEnregistre && !force) {
      dialogues.setNonEnregistre(true);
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
    liste.retenirScroll();
    formulaire.preparerNouveau(fiches);
    setMessage('');
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const ouvrirEdition = (f: Fiche) => {
    const r = refus('modifier', droits) ?? (formulaire.editionEnAttente(f.id) ? MESSAGE_EDITION_EN_ATTENTE : null);
    if (r) {
      setMessage(r);
      dialogues.setActionsLigne(null);
      return;
    }
    if (sousVue === 'liste') liste.retenirScroll();
    formulaire.preparerEdition(f);
    setMessage('');
    dialogues.setActionsLigne(null);
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const reprendreEdition = () => {
    const r = refus('modifier', droits);
    if (r) {
      setMessage(r);
      return;
    }
    liste.retenirScroll();
    formulaire.reprendreEditionGardee();
    setMessage('');
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const ouvrirFiche = (f: Fiche) => {
    liste.retenirScroll();
    setFicheOuverte(f);
    dialogues.setActionsLigne(null);
    setSousVue('fiche');
    window.scrollTo(0, 0);
  };

  // Back: close what is open, one thing at a time; on a bare list the shell takes over.
  const etatRetour = useRef<() => boolean>(() => false);
  etatRetour.current = () => {
    if (dialogues.fermerUn()) return true;
    if (sousVue === 'liste') return false;
    quitterSousVue();
    return true;
  };
  useEffect(() => {
    const surRetour = (e: Event) => {
      if (etatRetour.current()) e.preventDefault();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
  }, []);

  const alignement = useAlignementModule(module, [module.id, formation, operations], liste.annulerPremierClicTri);
  const { reglages, cible } = alignement;
  const modeAlignement = alignement.actif;
  const basculerAlignement = () => {
    dialogues.setOutils(false);
    alignement.basculer(listees);
  };

  const csv = useCsvModule({
    module,
    docs,
    ctxDoc,
    droits,
    operations,
    fiches,
    apresImport: async () => {
      await liste.charger();
      props.signalerDonneesModifiees();
    },
  });

  const { selectionnees, recherche, filtre, apercuVisible } = liste;
  const titreSelection = `${module.nom} — Sélection (${selectionnees.length})`;
  const contexteActions: ContexteActionsFiche = {
    module,
    droits,
    docs,
    ctxDoc,
    nomOrganisme: props.structure.nomOrganisme,
    devise,
    ouvrirFiche,
    ouvrirEdition,
    demanderSuppression: dialogues.demanderSuppression,
  };

  const panneauMessage = (
    <PanneauMessage message={message} fermer={() => setMessage('')} classe="mavelo-message" classeBouton="mavelo-btn mavelo-btn-petit" />
  );

  const calques = (
    <>
      {dialogues.suppression && (
        <DialogueSuppression
          libelle={dialogues.suppression.libelle}
          surAnnuler={dialogues.annulerSuppression}
          surConfirmer={() => dialogues.suppression && void dialogues.confirmerSuppression(dialogues.suppression)}
        />
      )}
      {dialogues.nonEnregistre && (
        <DialogueNonEnregistre
          surContinuer={() => dialogues.setNonEnregistre(false)}
          surAbandonner={() => revenirALaListe()}
          enCours={formulaire.enregistrementEnCours}
          surEnregistrer={() => void formulaire.enregistrer()}
        />
      )}
      {dialogues.actionsLigne && (
        <FeuilleActionsLigne
          reference={referenceFiche(module, dialogues.actionsLigne)}
          surFermer={() => dialogues.setActionsLigne(null)}
          actions={actionsLigne(contexteActions, dialogues.actionsLigne)}
        />
      )}
    </>
  );

  if (sousVue !== 'liste') {
    const titre = sousVue === 'fiche' ? 'Fiche · ' : edition ? 'Modifier · ' : 'Nouveau · ';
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
            valeurs={formulaire.valeurs}
            erreurs={formulaire.erreurs}
            edition={edition !== null}
            devise={devise}
            largeurFenetre={largeur}
            surEntrainement={!edition && !formation ? props.pratiquerFormulaire : undefined}
            surChangement={formulaire.changerChamp}
            enCours={formulaire.enregistrementEnCours}
            surAnnuler={() => quitterSousVue()}
            surSoumettre={() => void formulaire.enregistrer()}
          />
        ) : (
          ficheOuverte && (
            <FicheDetail
              module={module}
              fiche={ficheOuverte}
              devise={devise}
              actions={boutonsFiche(contexteActions, ficheOuverte)}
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
        {calques}
      </div>
    );
  }

  return (
    <div class="mavelo-ecran-module">
      <header class="mavelo-module-entete">
        <div class="mavelo-module-titres">
          <h1>{module.nom}</h1>
          <p class="mavelo-module-compteur">{apercuVisible ? TEXTE_CHARGEMENT : ligneCompteur(listees, droits.peutEcrire)}</p>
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
          <button
            type="button"
            class="mavelo-btn mavelo-btn-petit"
            aria-expanded={dialogues.outils}
            onClick={() => dialogues.setOutils(!dialogues.outils)}
          >
            <Icone nom="parametres" /> Outils {dialogues.outils ? '▴' : '▾'}
          </button>
        </div>
      </header>
      {dialogues.outils && (
        <TiroirOutils
          module={module}
          docs={docs}
          ctxDoc={ctxDoc}
          listees={listees}
          peutImporter={droits.peutEcrire}
          csvEnCours={csv.enCours}
          orientation={orientations.liste}
          modeAlignement={modeAlignement}
          personnalisations={alignement.personnalisations}
          fermer={() => dialogues.setOutils(false)}
          importer={() => fichierCsv.current?.click()}
          exporter={() => void csv.exporter(listees)}
          surOrientation={(o) => setOrientations(memoriserOrientation('liste', o))}
          basculerAlignement={basculerAlignement}
        />
      )}
      <input ref={fichierCsv} type="file" accept=".csv,text/csv" hidden onChange={(e) => void csv.fichierChoisi(e)} />
      {panneauMessage}
      {formulaire.editionGardee && (
        <EditionGardee
          module={module}
          brouillon={formulaire.editionGardee}
          reprendre={reprendreEdition}
          abandonner={() => void formulaire.oublierEditionGardee()}
        />
      )}
      {csv.progression && <BarreProgressionCsv {...csv.progression} annuler={csv.annuler} />}
      <div class="mavelo-indicateurs">
        {liste.indicateurs.map((i) => (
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
          onInput={(e) => liste.changerRecherche((e.currentTarget as HTMLInputElement).value)}
        />
        <select
          aria-label="Filtrer par statut"
          value={filtre}
          onChange={(e) => liste.changerFiltre((e.currentTarget as HTMLSelectElement).value)}
        >
          <option value={FILTRE_TOUS}>Tous</option>
          {(statut?.options ?? []).map((o) => (
            <option value={o}>{o}</option>
          ))}
        </select>
        {droits.peutEcrire && (
          <button
            type="button"
            class="mavelo-btn mavelo-btn-primaire mavelo-btn-ajout"
            aria-label={`Ajouter ${module.objetCentral}`}
            onClick={ouvrirNouveau}
          >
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
              onClick={() => dialogues.demanderSuppression(selectionnees, `${selectionnees.length} élément(s) sélectionné(s)`)}
            >
              <Icone nom="corbeille" /> Supprimer ({selectionnees.length})
            </button>
          )}
          {docs && (
            <>
              <button type="button" class="mavelo-btn" onClick={() => docs.apercu(ctxDoc, 'liste', selectionnees, titreSelection)}>
                <Icone nom="apercu" /> PDF / Imprimer la sélection ({selectionnees.length})
              </button>
              <button type="button" class="mavelo-btn" onClick={() => docs.imprimer(ctxDoc, 'liste', selectionnees, titreSelection)}>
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
          typeCible={alignement.typeCible}
          surPortee={alignement.changerPortee}
          surChoix={alignement.choisir}
          surReinitialiser={alignement.reinitialiser}
        />
      )}
      <CorpsListe
        module={module}
        devise={devise}
        peutEcrire={droits.peutEcrire}
        etroit={etroit}
        liste={liste}
        alignement={alignement}
        ouvrirNouveau={ouvrirNouveau}
        ouvrirFiche={ouvrirFiche}
        ouvrirEdition={ouvrirEdition}
        ouvrirActions={dialogues.setActionsLigne}
      />
      {calques}
    </div>
  );
}
