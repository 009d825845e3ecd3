// Top of the UI: start-up, then the set-up, PIN or join screen, or the full shell.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { lireStructure } from '../../core/base';
import { fermerToutAuVerrou } from '../../core/fermetureAuVerrou';
import { VERSION_APPLICATION } from '../../core/identity';
import { structureParDefaut, type Structure } from '../../core/structure';
import { abonnerStructureCourante, definirStructureCourante } from '../../core/structureCourante';
import type { Compte } from '../../security/compte';
import { compteDeSession, MESSAGES_ACCES } from '../../security/compte';
import { compteToujoursActif, ecouterComptesModifies } from '../../security/annonceComptes';
import { fermerSession, lireComptes, lireSession, ouvrirSession } from '../../security/comptesLocaux';
import {
  brancherFenetre,
  LIMITE_PROPRIETAIRE_MS,
  MinuterieVerrou,
  RAISON_ARRIERE_PLAN,
  RAISON_DEMARRAGE,
  RAISON_INACTIVITE,
  RAISON_MANUELLE,
} from '../../security/verrouillage';
import { detecterModeCollaborateur, lireEntreesDetection, type ResultatDetection } from '../../team/detection';
import { prendreComptesDuServeur, signalerEquipeModifiee } from '../../team/relaisPartage';
import { permissionsRole } from '../../core/droits';
import { ConnexionPin } from '../acces/ConnexionPin';
import { detecterMiseAJourAuDemarrage } from '../accueil/postMiseAJour';
import { suivreRappelMiseAJour } from './rappelMiseAJour';
import { Chargement } from '../Chargement';
import { useFenetre } from './affichageFenetre';
import { compterFichesLocales, type Comptages } from '../../core/comptages';
import type { ContexteSession } from './contrat';
import { EnTeteReduit } from './EnTete';
import { appliquerReglagesFormulaire, lireReglagesFormulaire } from './formAffichage';
import { installerGardeHistorique } from './gardeHistorique';
import { estHoteNatif } from '../../bridge/hote';
import { MemoireVues } from './memoireVues';
import { aLaDemande } from './aLaDemande';
import { marquer, marquerApresPeinture, MARQUE_COMPTES_LUS, MARQUE_ECRAN_PIN } from './marquesDemarrage';
import { COMPOSANTS_ECRANS } from './registre';
import { appliquerTheme, lireTheme, themeInverse, type Theme } from './theme';

type Phase = 'chargement' | 'collaborateur' | 'local' | 'erreur';

// The set-up screen (first start only) and the collaborator's join screen are fetched when needed.
const Initialisation = aLaDemande(() => import('../acces/Initialisation').then((m) => m.Initialisation));
// Collaborator mode: the join screen while nobody is signed in, then the shell on the owner's data.
const EcranRejoindre = aLaDemande(() => import('../rejoindre/ModeCollaborateur').then((m) => m.ModeCollaborateur));
// The shell around the screens: fetched while the PIN screen is up, or at once when a session is open.
const Shell = aLaDemande(() => import('./Shell').then((m) => m.Shell));

export function Application() {
  const fenetre = useFenetre();
  const [phase, setPhase] = useState<Phase>('chargement');
  const [detection, setDetection] = useState<ResultatDetection | null>(null);
  const [erreur, setErreur] = useState('');
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [compte, setCompte] = useState<Compte | null>(null);
  const [verrouille, setVerrouille] = useState(false);
  const [raison, setRaison] = useState('');
  const [structure, setStructure] = useState<Structure>(structureParDefaut);
  const [comptages, setComptages] = useState<Comptages>({});
  const [theme, setTheme] = useState<Theme>(() => lireTheme(null));
  const [modeFormation, setModeFormation] = useState(false);
  const [ouverture, setOuverture] = useState(0);
  const [rappelMaj, setRappelMaj] = useState(false);
  // The update reminder concerns the owner's device only.
  useEffect(() => (phase === 'local' ? suivreRappelMiseAJour(setRappelMaj) : undefined), [phase]);
  const memoireVues = useMemo(() => new MemoireVues(), []);
  const compteId = compte?.id ?? null;

  // The identity in use: loaded at start, then changed by the settings screen or a restore.
  useEffect(() => abonnerStructureCourante(setStructure), []);

  // Theme: at start, for each account change and on every lock.
  useEffect(() => {
    const t = lireTheme(compteId);
    appliquerTheme(t, compteId);
    setTheme(t);
  }, [compteId, verrouille]);

  // Form display settings: at start, for each account change, on every lock and when the class flips.
  useEffect(() => {
    appliquerReglagesFormulaire(lireReglagesFormulaire(fenetre.telephone, compteId), fenetre.telephone, compteId);
  }, [compteId, fenetre.telephone, verrouille]);

  const recompter = useCallback(async () => {
    try {
      setComptages(await compterFichesLocales());
    } catch {
      // counts stay as they were; the dashboard shows 0 for unknown
    }
  }, []);

  useEffect(() => {
    const desinstaller = installerGardeHistorique();
    let actif = true;
    void (async () => {
      detecterMiseAJourAuDemarrage(VERSION_APPLICATION);
      const d = await detecterModeCollaborateur(lireEntreesDetection(window.location, document, estHoteNatif()));
      if (!actif) return;
      if (d.collaborateur) {
        setDetection(d);
        setPhase('collaborateur');
        return;
      }
      try {
        // The identity is read alongside the accounts: the first screen waits on both.
        const structure = lireStructure();
        structure.catch(() => undefined);
        const liste = await lireComptes();
        marquer(MARQUE_COMPTES_LUS);
        const enSession = compteDeSession(liste, lireSession());
        if (liste.length === 0) Initialisation.precharger();
        else if (enSession) Shell.precharger();
        setComptes(liste);
        if (liste.length > 0) {
          if (enSession) {
            setCompte(enSession);
            setVerrouille(false);
          } else {
            setCompte(liste[0]);
            setRaison(RAISON_DEMARRAGE);
            setVerrouille(true);
          }
        }
        // Counting reads every record of every register. Locked, the counts are not shown
        // before the PIN is entered, which counts again: the PIN screen does not wait on it.
        const comptage = enSession ? compterFichesLocales() : null;
        definirStructureCourante(await structure);
        if (comptage) setComptages(await comptage);
        if (actif) setPhase('local');
      } catch (e) {
        setErreur(e instanceof Error ? e.message : String(e));
        setPhase('erreur');
      }
    })();
    return () => {
      actif = false;
      desinstaller();
    };
  }, []);

  // The owner's Wi-Fi sharing: its state at start, then its cycles while it runs. Only the
  // desktop host shares; its code loads after the first screen.
  useEffect(() => {
    if (phase !== 'local' || !estHoteNatif()) return;
    let arreter: (() => void) | null = null;
    let actif = true;
    void import('../../team/partageProprietaire').then((m) => {
      if (actif)
        arreter = m.lancerPartageProprietaire({ surFichesAppliquees: () => void recompter(), surEquipeModifiee: signalerEquipeModifiee });
    });
    return () => {
      actif = false;
      arreter?.();
    };
  }, [phase, recompter]);

  // The shell and the dashboard come next in every case: fetch their code once the first screen is up.
  useEffect(() => {
    if (phase !== 'local') return;
    const id = setTimeout(() => {
      Shell.precharger();
      void COMPOSANTS_ECRANS.accueil?.().catch(() => undefined);
    }, 50);
    return () => clearTimeout(id);
  }, [phase]);

  // The PIN screen is marked once painted (start-up measurements).
  const ecranPin = phase === 'local' && comptes.length > 0 && (verrouille || !compte);
  useEffect(() => (ecranPin ? marquerApresPeinture(MARQUE_ECRAN_PIN) : undefined), [ecranPin]);

  const verrouiller = useCallback((motif: string) => {
    // The shell's own views go with it; the viewer and print frames live outside it.
    fermerToutAuVerrou();
    fermerSession();
    setRaison(motif);
    setVerrouille(true);
    // The PIN screen lists the accounts as they are now: created, revoked or restored meanwhile.
    void lireComptes().then(setComptes, () => undefined);
  }, []);

  // An account revoked in another window of this browser closes this one's session at once.
  useEffect(() => {
    if (phase !== 'local' || !compte || verrouille) return;
    const id = compte.id;
    return ecouterComptesModifies(() => {
      void compteToujoursActif(id).then(
        (actif) => {
          if (!actif) verrouiller(MESSAGES_ACCES.compteRevoque);
        },
        () => undefined,
      );
    });
  }, [phase, compte, verrouille, verrouiller]);

  // Inactivity and background locks, only while someone is signed in and unlocked.
  const minuterie = useRef<MinuterieVerrou | null>(null);
  useEffect(() => {
    if (phase !== 'local' || !compte || verrouille) return;
    const m = new MinuterieVerrou({
      limiteMs: LIMITE_PROPRIETAIRE_MS,
      raisonInactivite: RAISON_INACTIVITE,
      raisonArrierePlan: RAISON_ARRIERE_PLAN,
      surExpiration: verrouiller,
    });
    minuterie.current = m;
    m.demarrer();
    const debrancher = brancherFenetre(m, window);
    return () => {
      debrancher();
      m.arreter();
    };
  }, [phase, compte, verrouille, verrouiller]);

  const entrer = (c: Compte) => {
    ouvrirSession(c.id);
    setCompte(c);
    setRaison('');
    setVerrouille(false);
    setOuverture((n) => n + 1);
    void recompter();
  };

  if (phase === 'chargement') return <Chargement />;
  if (phase === 'erreur') {
    return (
      <div class="mavelo-chargement" role="alert">
        {erreur}
      </div>
    );
  }
  if (phase === 'collaborateur') {
    return <EcranRejoindre structureNom={detection?.info?.structure_nom ?? ''} invite={detection?.invite ?? ''} info={detection?.info} />;
  }
  if (comptes.length === 0) {
    return (
      <div class="mavelo-page-acces">
        <EnTeteReduit disposition={fenetre.disposition} telephone={fenetre.telephone} />
        <Initialisation
          surCree={(c, s) => {
            setComptes([c]);
            definirStructureCourante(s);
            entrer(c);
          }}
          surDejaInitialise={() => {
            void lireComptes().then(
              (liste) => {
                setCompte(liste[0] ?? null);
                setRaison(MESSAGES_ACCES.dejaInitialise);
                setVerrouille(true);
                setComptes(liste);
              },
              (e: unknown) => {
                setErreur(e instanceof Error ? e.message : String(e));
                setPhase('erreur');
              },
            );
          }}
        />
      </div>
    );
  }
  if (verrouille || !compte) {
    return (
      <div class="mavelo-page-acces">
        <EnTeteReduit disposition={fenetre.disposition} telephone={fenetre.telephone} />
        <ConnexionPin
          raison={raison}
          compteCourant={compte}
          relireComptes={async () => {
            // A collaborator's personal PIN chosen over Wi-Fi moments ago is stored here first.
            await prendreComptesDuServeur();
            const liste = await lireComptes();
            setComptes(liste);
            return liste;
          }}
          comptes={comptes}
          surDeverrouille={entrer}
        />
      </div>
    );
  }

  const session: ContexteSession = {
    compte,
    permissions: permissionsRole(compte.role),
    collaborateur: false,
    connecte: true,
    structure,
    modeFormation,
    comptages,
    disposition: fenetre.disposition,
    telephone: fenetre.telephone,
    theme,
  };
  return (
    <Shell
      key={ouverture}
      session={session}
      memoireVues={memoireVues}
      rappelMiseAJour={rappelMaj}
      surVerrou={() => verrouiller(RAISON_MANUELLE)}
      surTheme={() => {
        const t = themeInverse(theme);
        appliquerTheme(t, compte.id);
        setTheme(t);
      }}
      recompter={recompter}
      definirModeFormation={setModeFormation}
    />
  );
}
