// Collaborator mode: the join screen while nobody is signed in, then the shell on the owner's
// data, with the 4-second synchronisation and the 5-minute inactivity sign-out.
import { nomFicheConflit } from '../../team/comparaisonConflit';
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { Fiche } from '../../core/fiche';
import { MinuterieVerrou, brancherFenetre, LIMITE_COLLABORATEUR_MS } from '../../security/verrouillage';
import { definirResolveurWifi } from '../../team/resolutionConflits';
import { messageConflitResolu } from '../../team/textesSync';
import { permissionsRole } from '../../core/droits';
import { fileHorsLigne, type ResumeAuteur } from '../../team/fileHorsLigne';
import { SessionCollaborateur } from '../../team/sessionCollaborateur';
import { TEXTES_COLLABORATEUR } from '../../team/textesCollaborateur';
import { useFenetre } from '../shell/affichageFenetre';
import { compterFichesDistantes } from '../../core/comptages';
import type { ContexteSession } from '../shell/contrat';
import { EnTeteReduit } from '../shell/EnTete';
import { MemoireVues } from '../shell/memoireVues';
import { Shell } from '../shell/Shell';
import { appliquerTheme, lireTheme, themeInverse, type Theme } from '../shell/theme';
import { Chargement } from '../Chargement';
import { EcranRejoindre } from './EcranRejoindre';
import type { ProprietesRejoindre } from './proprietesRejoindre';

const AUCUNE_TABLE: Readonly<Record<string, Fiche[]>> = {};

export function ModeCollaborateur({ structureNom, invite }: ProprietesRejoindre) {
  const fenetre = useFenetre();
  const session = useMemo(() => new SessionCollaborateur(), []);
  const memoireVues = useMemo(() => new MemoireVues(), []);
  const [etat, setEtat] = useState(() => session.lire());
  const [pret, setPret] = useState(false);
  const [ouverture, setOuverture] = useState(0);
  const compte = etat.token ? etat.compte : null;
  const compteId = compte?.id ?? null;
  const [theme, setTheme] = useState<Theme>(() => lireTheme(null));
  // What waits in this browser for each account, shown on the sign-in screen.
  const [attentes, setAttentes] = useState<readonly ResumeAuteur[]>([]);

  useEffect(() => {
    const desabonner = session.abonner(() => setEtat(session.lire()));
    void session.reprendre().finally(() => setPret(true));
    return () => {
      desabonner();
      session.arreterSynchro();
    };
  }, [session]);

  useEffect(() => {
    if (!pret || compteId) return;
    let actif = true;
    fileHorsLigne()
      .resume()
      .then((r) => actif && setAttentes(r))
      .catch(() => undefined);
    return () => {
      actif = false;
    };
  }, [pret, compteId]);

  useEffect(() => {
    const t = lireTheme(compteId);
    appliquerTheme(t, compteId);
    setTheme(t);
  }, [compteId]);

  // While signed in: periodic synchronisation, Wi-Fi conflicts settled through the owner's device,
  // and the sign-out after 5 minutes without a touch or hidden.
  useEffect(() => {
    if (!compteId) return;
    session.demarrerSynchro();
    definirResolveurWifi(async (conflit, choix) => {
      await session.reglerConflit(conflit, choix);
      return { ok: true, message: messageConflitResolu(nomFicheConflit(conflit), choix) };
    });
    const m = new MinuterieVerrou({
      limiteMs: LIMITE_COLLABORATEUR_MS,
      raisonInactivite: TEXTES_COLLABORATEUR.inactivite,
      raisonArrierePlan: TEXTES_COLLABORATEUR.arrierePlan,
      surExpiration: (raison) => session.terminer(raison, true),
    });
    m.demarrer();
    const debrancher = brancherFenetre(m, window);
    return () => {
      debrancher();
      m.arreter();
      definirResolveurWifi(null);
      session.arreterSynchro();
    };
  }, [compteId, session]);

  if (!pret) return <Chargement />;
  if (!compte) {
    return (
      <div class="mavelo-page-acces">
        <EnTeteReduit disposition={fenetre.disposition} telephone={fenetre.telephone} />
        <EcranRejoindre
          structureNom={structureNom}
          invite={invite}
          messageFin={etat.messageFin}
          attentes={attentes}
          surConnecte={async (r) => {
            setOuverture((n) => n + 1);
            await session.ouvrir(r.token, r.compte, r.structure);
          }}
        />
      </div>
    );
  }

  const tables = etat.tables ?? AUCUNE_TABLE;
  const contexte: ContexteSession = {
    compte,
    permissions: permissionsRole(compte.role),
    collaborateur: true,
    connecte: etat.enLigne,
    structure: etat.structure,
    modeFormation: false,
    comptages: compterFichesDistantes(tables),
    tablesDistantes: tables,
    envoyerMutation: session.envoyerMutation,
    fileCollaborateur: {
      enAttente: etat.enAttente,
      refusees: etat.refusees,
      oublierRefusee: (seq) => void session.oublierRefusee(seq),
    },
    disposition: fenetre.disposition,
    telephone: fenetre.telephone,
    theme,
  };
  return (
    <Shell
      key={ouverture}
      session={contexte}
      memoireVues={memoireVues}
      rappelMiseAJour={false}
      surVerrou={() => session.terminer(TEXTES_COLLABORATEUR.deconnecte, true)}
      surTheme={() => {
        const t = themeInverse(theme);
        appliquerTheme(t, compte.id);
        setTheme(t);
      }}
      recompter={async () => undefined}
      definirModeFormation={() => undefined}
      surSynchroniser={() => void session.synchroniser()}
    />
  );
}
