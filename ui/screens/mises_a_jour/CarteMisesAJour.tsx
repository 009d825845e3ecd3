// Upper card of "Mises à jour & Nouveautés": installed version, the check button, the
// guarantee, the update on offer with its install button and progress bar.
import { useMemo, useState } from 'preact/hooks';
import { installerMiseAJour, verifierMiseAJour, type ProgresInstallation } from '../../bridge/miseAJour';
import { lancerPaquetAndroid } from '../../bridge/miseAJourHote';
import { dateEnFrancais } from '../../core/dates';
import { VERSION_APPLICATION } from '../../core/identity';
import { JOURNAL_NOUVEAUTES } from '../../core/journalNouveautes';
import { empreinteNormalisee, versionAnnoncee, type Manifeste } from '../../core/miseAJourManifeste';
import { derniereVerification } from '../../core/miseAJourRappel';
import { uneALaFois } from '../../core/uneALaFois';
import { effacerRappelMiseAJour } from '../shell/rappelMiseAJour';

export const MSG_VERIFICATION_EN_COURS = 'Vérification ponctuelle auprès de MAVELO en cours…';
const MSG_ERREUR_INATTENDUE = 'Le téléchargement a été coupé avant la fin. Vos données sont intactes : appuyez sur Réessayer.';


export function texteProgres(p: ProgresInstallation): string {
  const mo =
    p.recusMo > 0 ? ` (${p.recusMo.toFixed(2)} Mo${p.attenduMo !== null ? ` / ${p.attenduMo.toFixed(2)} Mo` : ''})` : '';
  return `${p.etape} ${p.pct} %${mo}`;
}

export function CarteMisesAJour({ utilisateur }: { utilisateur: string }) {
  const [verification, setVerification] = useState(false);
  const [installation, setInstallation] = useState(false);
  const [info, setInfo] = useState('');
  const [erreur, setErreur] = useState('');
  const [manifeste, setManifeste] = useState<Manifeste | null>(null);
  const [progres, setProgres] = useState<ProgresInstallation | null>(null);
  const [paquetAndroid, setPaquetAndroid] = useState<{ chemin: string; empreinte: string } | null>(null);
  const [derniere, setDerniere] = useState(derniereVerification);
  // One check or install at a time, whatever is pressed twice.
  const uneSeule = useMemo(() => uneALaFois(), []);
  const occupe = verification || installation;

  const verifier = () =>
    uneSeule(async () => {
      setVerification(true);
      setErreur('');
      setInfo(MSG_VERIFICATION_EN_COURS);
      try {
        const r = await verifierMiseAJour();
        effacerRappelMiseAJour();
        setDerniere(derniereVerification());
        if (!r.ok) {
          // A refused or unreachable manifest leaves nothing on offer.
          setManifeste(null);
          setErreur(r.message);
          setInfo('');
          return;
        }
        setInfo(r.message);
        setManifeste(r.miseAJourDisponible && r.manifeste ? r.manifeste : null);
      } finally {
        setVerification(false);
      }
    });

  const installer = (m: Manifeste) =>
    uneSeule(async () => {
      setInstallation(true);
      setErreur('');
      setPaquetAndroid(null);
      try {
        const r = await installerMiseAJour(m, utilisateur, setProgres);
        if (!r.ok) {
          setErreur(r.message);
          return;
        }
        setInfo(r.message);
        if (r.permissionRequise && r.cheminLocal) setPaquetAndroid({ chemin: r.cheminLocal, empreinte: empreinteNormalisee(m) });
      } catch {
        setErreur(MSG_ERREUR_INATTENDUE);
      } finally {
        setInstallation(false);
        setProgres(null);
      }
    });

  const lancerPaquet = (p: { chemin: string; empreinte: string }) =>
    uneSeule(async () => {
      const r = await lancerPaquetAndroid(p.chemin, p.empreinte);
      setInfo(r.message);
      if (r.ok && !r.permissionRequise) setPaquetAndroid(null);
    });

  const reessayer = () => void (manifeste ? installer(manifeste) : verifier());
  const version = manifeste ? versionAnnoncee(manifeste) : '';
  const taille = manifeste && typeof manifeste.size_bytes === 'number' && manifeste.size_bytes > 0 ? manifeste.size_bytes : 0;

  return (
    <section class="mavelo-carte mavelo-maj-carte" aria-labelledby="mavelo-maj-titre">
      <h1 id="mavelo-maj-titre">Mises à jour & Nouveautés</h1>
      <p class="mavelo-maj-version">
        Version installée : {VERSION_APPLICATION}
        {derniere !== null ? ` · Dernière vérification : ${dateEnFrancais(new Date(derniere))}` : ' · 100 % hors ligne par défaut'}
      </p>
      <div class="mavelo-actions">
        <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={occupe} onClick={() => void verifier()}>
          {verification ? 'Vérification…' : 'Vérifier les mises à jour'}
        </button>
      </div>
      <p class="mavelo-maj-garantie">
        {JOURNAL_NOUVEAUTES.garantie} Aucune connexion Internet automatique n'est jamais lancée sans votre accord.
      </p>
      {erreur && (
        <div class="mavelo-erreur mavelo-maj-erreur" role="alert">
          <span>{erreur}</span>
          <button type="button" class="mavelo-btn" disabled={occupe} onClick={reessayer}>
            Réessayer
          </button>
        </div>
      )}
      {info && !erreur && (
        <p class="mavelo-maj-info" role="status">
          {info}
        </p>
      )}
      {manifeste && (
        <div class="mavelo-maj-offre">
          <h2>Nouvelle version {version} prête à installer</h2>
          <p>
            Empreinte vérifiée : {empreinteNormalisee(manifeste).slice(0, 16)}…
            {taille > 0 && ` · Taille : ${(taille / 1_048_576).toFixed(1)} Mo`}
          </p>
          <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={occupe} onClick={() => void installer(manifeste)}>
            {installation ? 'Téléchargement sécurisé…' : `Télécharger et installer v${version}`}
          </button>
        </div>
      )}
      {installation && progres && (
        <div class="mavelo-maj-progres">
          <p role="status">{texteProgres(progres)}</p>
          <div class="mavelo-maj-barre" aria-hidden="true">
            <div style={{ width: `${Math.min(100, Math.max(2, progres.pct))}%` }} />
          </div>
        </div>
      )}
      {paquetAndroid && (
        <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={occupe} onClick={() => void lancerPaquet(paquetAndroid)}>
          Lancer l'installation maintenant
        </button>
      )}
    </section>
  );
}

