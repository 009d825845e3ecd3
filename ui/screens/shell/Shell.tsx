// The full shell once someone is signed in: header, drawers, bars, the current screen,
// the navigation guard, and every form of "back".
import type { ComponentType } from 'preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { CATALOGUE } from '../../core/catalogue';
import { conflitsEnAttente, viderConflits } from '../../core/conflitsEnAttente';
import { releverConflitsEnregistrement } from '../../core/conflitsEnregistrementGardes';
import { anticiperLecture } from '../../core/liste';
import { BandeauCollaborateur } from './BandeauCollaborateur';
import { BandeauFormation, BarreContextuelle, BarreInferieure, BarreLaterale } from './Barres';
import type { ContexteSession, OperationsShell, ProprietesEcran, ProprietesEcranModule, SousVueModule } from './contrat';
import { ATTRIBUT_VISIONNEUSE } from '../../documents/retourVisionneuse';
import { ATTRIBUT_CALENDRIER_OUVERT, ATTRIBUT_DIALOGUE_SAUVEGARDE, EVENEMENT_RETOUR_SAUVEGARDE } from './contrat';
import { ConflitsALaDemande } from './ConflitsALaDemande';
import { DialogueGarde } from './DialogueGarde';
import { EnTete } from './EnTete';
import { leverRetour } from './gardeHistorique';
import type { MemoireVues } from './memoireVues';
import { entreesOutils, type EntreeMenu } from './menus';
import {
  depiler,
  ecranAutorise,
  empiler,
  entreeCourante,
  resoudreRetour,
  EVENEMENT_RETOUR,
  type CleEcran,
  type EntreeNavigation,
} from './navigation';
import { COMPOSANTS_ECRANS, REGISTRE_ECRANS, ecranExiste } from './registre';
import { TiroirModules, TiroirPlus } from './Tiroirs';
import { apresModificationFiche } from '../../team/relaisPartage';

export interface ProprietesShell {
  session: ContexteSession;
  memoireVues: MemoireVues;
  rappelMiseAJour: boolean;
  surVerrou: () => void;
  surTheme: () => void;
  recompter: () => Promise<void>;
  definirModeFormation: (actif: boolean) => void;
  /** Collaborator mode: push the offline queue when it is not empty, otherwise pull. */
  surSynchroniser?: () => void;
}

interface EtatNav {
  ecran: CleEcran;
  moduleId: string;
  sousVue: SousVueModule;
  /**
   * Counts arrivals. The module screen starts afresh on each one, on its list, even when the
   * module chosen is the one already shown: the shell has just set the sub-view to the list.
   */
  arrivee: number;
}

type Composants = Partial<Record<CleEcran, ComponentType<ProprietesEcran>>>;

function leverAnnulable(nom: string, annulable: boolean): boolean {
  const ev = new Event(nom, { cancelable: annulable });
  window.dispatchEvent(ev);
  return annulable && ev.defaultPrevented;
}

export function Shell(p: ProprietesShell) {
  const { session } = p;
  const [nav, setNav] = useState<EtatNav>({ ecran: 'accueil', moduleId: CATALOGUE[0].id, sousVue: 'liste', arrivee: 0 });
  const [tiroirModules, setTiroirModules] = useState(false);
  const [tiroirPlus, setTiroirPlus] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [garde, setGarde] = useState<(() => void) | null>(null);
  const [composants, setComposants] = useState<Composants>({});

  // Handlers read the latest values through refs, so window listeners never go stale.
  const navRef = useRef(nav);
  navRef.current = nav;
  const historique = useRef<EntreeNavigation[]>([]);
  const saisieNonEnregistree = useRef(false);
  const etatRef = useRef({ tiroirModules, tiroirPlus, garde });
  etatRef.current = { tiroirModules, tiroirPlus, garde };
  const propsRef = useRef(p);
  propsRef.current = p;
  const monte = useRef(true);
  useEffect(
    () => () => {
      monte.current = false;
    },
    [],
  );

  const accessible = useCallback(
    (ecran: CleEcran) => ecranExiste(ecran) && ecranAutorise(ecran, session.collaborateur, session.permissions),
    [session.collaborateur, session.permissions],
  );

  const fermerTiroirs = () => {
    setTiroirModules(false);
    setTiroirPlus(false);
  };

  const arriver = (cible: EntreeNavigation) => {
    saisieNonEnregistree.current = false;
    setNav((n) => ({ ecran: cible.ecran, moduleId: cible.moduleId ?? n.moduleId, sousVue: 'liste', arrivee: n.arrivee + 1 }));
    fermerTiroirs();
    window.scrollTo(0, 0);
    if (cible.ecran === 'accueil') void propsRef.current.recompter();
  };

  const avecGarde = (action: () => void) => {
    if (navRef.current.ecran === 'module' && saisieNonEnregistree.current) {
      fermerTiroirs();
      setGarde(() => action);
    } else action();
  };

  const allerA = (ecran: CleEcran, reinitialiser = false) => {
    if (!ecranAutorise(ecran, propsRef.current.session.collaborateur, propsRef.current.session.permissions)) return;
    if (!ecranExiste(ecran)) return;
    avecGarde(() => {
      const n = navRef.current;
      if (reinitialiser || ecran === 'accueil') historique.current = [];
      else historique.current = empiler(historique.current, entreeCourante(n.ecran, n.moduleId), { ecran });
      arriver({ ecran });
    });
  };

  const ouvrirModule = (moduleId: string) => {
    if (!ecranExiste('module') || !CATALOGUE.some((m) => m.id === moduleId)) return;
    avecGarde(() => {
      const n = navRef.current;
      // The list's records are read while the module screen's code loads.
      const module = CATALOGUE.find((m) => m.id === moduleId);
      if (module && !propsRef.current.session.collaborateur) anticiperLecture(module, propsRef.current.session.modeFormation);
      historique.current = empiler(historique.current, entreeCourante(n.ecran, n.moduleId), { ecran: 'module', moduleId });
      arriver({ ecran: 'module', moduleId });
    });
  };

  // The owner's own save conflicts left unsettled (postponed, or the window closed) come back.
  useEffect(() => {
    if (!propsRef.current.session.collaborateur) void releverConflitsEnregistrement().catch(() => undefined);
  }, []);

  // Back resolution, on the window event raised by every back control and by popstate.
  useEffect(() => {
    const surRetour = () => {
      const e = etatRef.current;
      resoudreRetour(
        {
          visionneuseShell: false,
          visionneuseAutre: document.querySelector(`[${ATTRIBUT_VISIONNEUSE}]`) !== null,
          calendrierOuvert: document.querySelector(`[${ATTRIBUT_CALENDRIER_OUVERT}]`) !== null,
          gardeOuverte: e.garde !== null,
          dialogueSauvegarde: document.querySelector(`[${ATTRIBUT_DIALOGUE_SAUVEGARDE}]`) !== null,
          conflitsEnAttente: conflitsEnAttente().length > 0,
          tiroirOuvert: e.tiroirModules || e.tiroirPlus,
        },
        {
          fermerVisionneuseShell: () => undefined,
          lever: leverAnnulable,
          fermerGarde: () => setGarde(null),
          fermerSauvegarde: () => leverAnnulable(EVENEMENT_RETOUR_SAUVEGARDE, false),
          abandonnerConflits: viderConflits,
          fermerTiroirs,
          depiler: () => {
            const r = depiler(historique.current, navRef.current.ecran);
            historique.current = r.historique;
            if (r.destination) arriver(r.destination);
          },
        },
      );
    };
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, []);

  // Screens are loaded the first time they are shown.
  useEffect(() => {
    const cle = nav.ecran;
    if (composants[cle]) return;
    const chargeur = COMPOSANTS_ECRANS[cle] as (() => Promise<ComponentType<ProprietesEcran>>) | undefined;
    if (!chargeur) return;
    let actif = true;
    void chargeur().then((c) => {
      if (actif) setComposants((tous) => ({ ...tous, [cle]: c }));
    });
    return () => {
      actif = false;
    };
  }, [nav.ecran, composants]);

  const operations: OperationsShell = useMemo(
    () => ({
      allerA: (e, r) => allerA(e, r),
      ouvrirModule: (id) => ouvrirModule(id),
      retour: () => leverRetour(),
      verrouiller: () => {
        fermerTiroirs();
        propsRef.current.surVerrou();
      },
      recompter: () => propsRef.current.recompter(),
      definirModeFormation: (actif, moduleId) => {
        propsRef.current.definirModeFormation(actif);
        // The module screen starts afresh in the other mode (a new record's draft is kept),
        // so the form being left is no reason to ask before selecting the module.
        if (moduleId) {
          saisieNonEnregistree.current = false;
          ouvrirModule(moduleId);
        }
      },
      ecranAccessible: (e) => accessible(e),
      // The documents code (viewer, PDF) is loaded with the first document shown. A report
      // still being prepared when the session locks (the shell is gone then) is not shown.
      ouvrirVisionneuseDocument: (demande) =>
        void import('../../documents/visionneuseShell').then((m) => {
          if (monte.current) m.ouvrirDemandeVisionneuse(demande);
        }),
    }),
    [accessible],
  );

  const modulesVisibles = ecranExiste('module') ? CATALOGUE : [];
  const surEntree = (e: EntreeMenu) => allerA(e.ecran, e.reinitialiser === true);
  const registre = REGISTRE_ECRANS[nav.ecran];
  const { disposition, telephone } = session;
  const barreInferieureVisible = disposition === 'telephone' && registre.afficherBarreInferieure && nav.sousVue === 'liste';
  const communs = {
    modules: modulesVisibles,
    ecranCourant: nav.ecran,
    moduleCourant: nav.moduleId,
    theme: session.theme,
    collaborateur: session.collaborateur,
    surFermer: fermerTiroirs,
    surEcran: surEntree,
    surModule: ouvrirModule,
    surTheme: () => {
      p.surTheme();
      fermerTiroirs();
    },
    surVerrou: operations.verrouiller,
  };

  const Ecran = composants[nav.ecran];
  const moduleCourant = CATALOGUE.find((m) => m.id === nav.moduleId) ?? CATALOGUE[0];
  let corps = null;
  if (Ecran && accessible(nav.ecran)) {
    if (nav.ecran === 'module') {
      const EcranModule = Ecran as unknown as ComponentType<ProprietesEcranModule>;
      corps = (
        <EcranModule
          key={`${moduleCourant.id}-${nav.arrivee}`}
          shell={operations}
          session={session}
          module={moduleCourant}
          identifiant={session.compte.identifiant}
          role={session.compte.role}
          devise={session.structure.devise}
          structure={session.structure}
          modeFormation={session.modeFormation}
          tablesDistantes={session.tablesDistantes}
          envoyerMutation={session.envoyerMutation}
          memoireVues={p.memoireVues}
          signalerSaisieNonEnregistree={(v) => {
            saisieNonEnregistree.current = v;
          }}
          signalerSousVue={(v) => setNav((n) => (n.sousVue === v ? n : { ...n, sousVue: v }))}
          signalerDonneesModifiees={() => {
            void propsRef.current.recompter();
            if (!session.collaborateur) apresModificationFiche();
          }}
          pratiquerFormulaire={() => operations.definirModeFormation(true, moduleCourant.id)}
        />
      );
    } else corps = <Ecran shell={operations} session={{ ...session, rappelMiseAJour: p.rappelMiseAJour }} />;
  }

  return (
    <div class={`mavelo-shell mavelo-disposition-${disposition}${barreRepliee ? ' mavelo-barre-repliee' : ''}`}>
      {session.collaborateur && (
        <BandeauCollaborateur
          connecte={session.connecte}
          nomComplet={session.compte.nom_complet}
          role={session.compte.role}
          enAttente={session.fileCollaborateur?.enAttente ?? 0}
          refusees={session.fileCollaborateur?.refusees ?? []}
          surOublierRefusee={(seq) => session.fileCollaborateur?.oublierRefusee(seq)}
          surSynchroniser={() => p.surSynchroniser?.()}
          surDeconnecter={operations.verrouiller}
        />
      )}
      {session.modeFormation && <BandeauFormation surQuitter={() => p.definirModeFormation(false)} />}
      <EnTete
        disposition={disposition}
        telephone={telephone}
        surAccueil={nav.ecran === 'accueil'}
        theme={session.theme}
        barreRepliee={barreRepliee}
        collaborateur={session.collaborateur}
        identifiant={session.compte.identifiant}
        parametresVisibles={accessible('parametres')}
        surRetour={() => leverRetour()}
        surMenu={() => {
          setTiroirPlus(false);
          setTiroirModules((o) => !o);
        }}
        surBasculerBarre={() => setBarreRepliee((r) => !r)}
        surTheme={p.surTheme}
        surParametres={() => allerA('parametres')}
        surVerrou={operations.verrouiller}
      />
      {tiroirModules && <TiroirModules {...communs} entrees={entreesOutils('modules', accessible, p.rappelMiseAJour)} />}
      <div class="mavelo-corps">
        {disposition !== 'telephone' && !(disposition === 'bureau' && barreRepliee) && (
          <BarreLaterale
            disposition={disposition}
            modules={modulesVisibles}
            entrees={entreesOutils(disposition === 'bureau' ? 'laterale-bureau' : 'laterale-tablette', accessible, p.rappelMiseAJour)}
            ecranCourant={nav.ecran}
            moduleCourant={nav.moduleId}
            surAccueil={() => allerA('accueil', true)}
            surModule={ouvrirModule}
            surEcran={surEntree}
          />
        )}
        <main class="mavelo-principal" id="mavelo-principal">
          {registre.afficherBarreContextuelle && (
            <BarreContextuelle entree={registre} surRetour={() => leverRetour()} surAccueil={() => allerA('accueil', true)} />
          )}
          <ConflitsALaDemande acteur={session.compte} recompter={p.recompter} lieu={`${nav.ecran}:${nav.moduleId}`} />
          {corps}
        </main>
      </div>
      {garde && (
        <DialogueGarde
          surRester={() => setGarde(null)}
          surQuitter={() => {
            const action = garde;
            setGarde(null);
            saisieNonEnregistree.current = false;
            action();
          }}
        />
      )}
      {tiroirPlus && <TiroirPlus {...communs} entrees={entreesOutils('plus', accessible, p.rappelMiseAJour)} />}
      {barreInferieureVisible && (
        <BarreInferieure
          modules={modulesVisibles}
          ecranCourant={nav.ecran}
          moduleCourant={nav.moduleId}
          plusOuvert={tiroirPlus}
          surModule={ouvrirModule}
          surPlus={() => {
            setTiroirModules(false);
            setTiroirPlus((o) => !o);
          }}
        />
      )}
    </div>
  );
}
