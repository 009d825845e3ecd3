// The update check and install as the application runs them: one at a time, and still
// running (with their progress and result) when the screen that started them is left
// and opened again. The screen only shows this state and calls these actions.
import { empreinteNormalisee, type Manifeste } from '../../core/miseAJourManifeste';
import { derniereVerification } from '../../core/miseAJourRappel';
import { uneALaFois } from '../../core/uneALaFois';
import { commandeInstallationManuelle } from '../../bridge/installationManuelle';
import { installerMiseAJour, verifierMiseAJour, type ProgresInstallation } from '../../bridge/miseAJour';
import { hoteBureau, pluginAndroid } from '../../bridge/hote';
import { lancerPaquetAndroid, plateformeBureau } from '../../bridge/miseAJourHote';
import { MSG_COUPE } from '../../bridge/messagesMiseAJour';

export const MSG_VERIFICATION_EN_COURS = 'Vérification ponctuelle auprès de MAVELO en cours…';

/** A verified package the system could not open: where it is and how to install it by hand. */
export interface InstallationManuelle {
  chemin: string;
  commande: string;
}

export interface EtatMiseAJour {
  verification: boolean;
  installation: boolean;
  info: string;
  erreur: string;
  manifeste: Manifeste | null;
  progres: ProgresInstallation | null;
  paquetAndroid: { chemin: string; empreinte: string } | null;
  installationManuelle: InstallationManuelle | null;
  derniereVerification: number | null;
}

/** What the flow calls; tests give their own. */
export interface OperationsMiseAJour {
  verifier: typeof verifierMiseAJour;
  installer: typeof installerMiseAJour;
  lancerPaquet: typeof lancerPaquetAndroid;
  derniereVerification: () => number | null;
  /** Whether a failed hand-over's path can be installed with the command shown. */
  installationManuellePossible: () => boolean;
}

export interface SuiviMiseAJour {
  etat(): EtatMiseAJour;
  /** Hears every change; returns what stops listening. */
  ecouter(ecouteur: (etat: EtatMiseAJour) => void): () => void;
  /** `apres` runs once the check has answered (the screen clears its reminder there). */
  verifier(apres?: () => void): Promise<void>;
  installer(m: Manifeste, utilisateur: string): Promise<void>;
  lancerPaquet(): Promise<void>;
}

export function creerSuiviMiseAJour(ops: OperationsMiseAJour): SuiviMiseAJour {
  let etat: EtatMiseAJour = {
    verification: false,
    installation: false,
    info: '',
    erreur: '',
    manifeste: null,
    progres: null,
    paquetAndroid: null,
    installationManuelle: null,
    derniereVerification: ops.derniereVerification(),
  };
  const ecouteurs = new Set<(e: EtatMiseAJour) => void>();
  const changer = (modif: Partial<EtatMiseAJour>) => {
    etat = { ...etat, ...modif };
    for (const e of ecouteurs) e(etat);
  };
  // One check, install or package launch at a time, for the whole application.
  const uneSeule = uneALaFois();

  return {
    etat: () => etat,
    ecouter(ecouteur) {
      ecouteurs.add(ecouteur);
      return () => ecouteurs.delete(ecouteur);
    },

    verifier: (apres) =>
      uneSeule(async () => {
        changer({ verification: true, erreur: '', info: MSG_VERIFICATION_EN_COURS });
        try {
          const r = await ops.verifier();
          apres?.();
          changer({ derniereVerification: ops.derniereVerification() });
          if (!r.ok) {
            // A refused or unreachable manifest leaves nothing on offer.
            changer({ manifeste: null, erreur: r.message, info: '' });
            return;
          }
          changer({ info: r.message, manifeste: r.miseAJourDisponible && r.manifeste ? r.manifeste : null });
        } catch {
          changer({ erreur: MSG_COUPE, info: '' });
        } finally {
          changer({ verification: false });
        }
      }),

    installer: (m, utilisateur) =>
      uneSeule(async () => {
        changer({ installation: true, erreur: '', paquetAndroid: null, installationManuelle: null, progres: null });
        try {
          const r = await ops.installer(m, utilisateur, (progres) => changer({ progres }));
          if (!r.ok) {
            const manuelle =
              r.cheminLocal !== '' && ops.installationManuellePossible()
                ? { chemin: r.cheminLocal, commande: commandeInstallationManuelle(r.cheminLocal) }
                : null;
            changer({ erreur: r.message, installationManuelle: manuelle });
            return;
          }
          changer({ info: r.message });
          if (r.permissionRequise && r.cheminLocal)
            changer({ paquetAndroid: { chemin: r.cheminLocal, empreinte: empreinteNormalisee(m) } });
        } catch {
          changer({ erreur: MSG_COUPE });
        } finally {
          changer({ installation: false, progres: null });
        }
      }),

    lancerPaquet: () =>
      uneSeule(async () => {
        const p = etat.paquetAndroid;
        if (!p) return;
        const r = await ops.lancerPaquet(p.chemin, p.empreinte);
        changer({ info: r.message });
        if (r.ok && !r.permissionRequise) changer({ paquetAndroid: null });
      }),
  };
}

let suivi: SuiviMiseAJour | null = null;

/** The application's one update flow, created on first use. */
export function suiviMiseAJour(): SuiviMiseAJour {
  suivi ??= creerSuiviMiseAJour({
    verifier: verifierMiseAJour,
    installer: installerMiseAJour,
    lancerPaquet: lancerPaquetAndroid,
    derniereVerification,
    installationManuellePossible: () => !pluginAndroid() && hoteBureau() !== null && plateformeBureau() === 'linux',
  });
  return suivi;
}
