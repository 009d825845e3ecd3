// Upper card of "Mises à jour & Nouveautés": installed version, the check button, the
// guarantee, the update on offer with its install button and progress bar. The check and
// the install belong to the application (suiviMiseAJour): leaving the screen does not stop
// them, and coming back shows them where they are.
import { useEffect, useState } from 'preact/hooks';
import { texteProgres, texteTaille } from '../../bridge/messagesMiseAJour';
import { copierTexte } from '../../bridge/pressePapiers';
import { suiviMiseAJour, type EtatMiseAJour, type InstallationManuelle } from '../shell/suiviMiseAJour';
import { dateEnFrancais } from '../../core/dates';
import { VERSION_APPLICATION } from '../../core/identity';
import { JOURNAL_NOUVEAUTES } from '../../core/journalNouveautes';
import { empreinteNormalisee, versionAnnoncee } from '../../core/miseAJourManifeste';
import { effacerRappelMiseAJour } from '../shell/rappelMiseAJour';

export const MSG_COMMANDE_COPIEE = 'Commande copiée : collez-la dans un terminal.';
export const MSG_COPIE_IMPOSSIBLE = 'Copie impossible : sélectionnez la commande et copiez-la.';

function useEtatMiseAJour(): EtatMiseAJour {
  const suivi = suiviMiseAJour();
  const [etat, setEtat] = useState(suivi.etat);
  useEffect(() => {
    setEtat(suivi.etat());
    return suivi.ecouter(setEtat);
  }, [suivi]);
  return etat;
}

function AideInstallationManuelle({ manuelle }: { manuelle: InstallationManuelle }) {
  const [copie, setCopie] = useState('');
  const copier = async () => setCopie((await copierTexte(manuelle.commande)) ? MSG_COMMANDE_COPIEE : MSG_COPIE_IMPOSSIBLE);
  return (
    <div class="mavelo-maj-manuelle">
      <p>
        Le paquet vérifié est enregistré ici : <code class="mavelo-maj-chemin">{manuelle.chemin}</code>
      </p>
      <p>Pour l'installer, ouvrez un terminal et tapez cette commande :</p>
      <pre class="mavelo-maj-commande">{manuelle.commande}</pre>
      <button type="button" class="mavelo-btn" onClick={() => void copier()}>
        Copier la commande
      </button>
      {copie && <p role="status">{copie}</p>}
    </div>
  );
}

export function CarteMisesAJour({ utilisateur }: { utilisateur: string }) {
  const suivi = suiviMiseAJour();
  const {
    verification,
    installation,
    info,
    erreur,
    manifeste,
    progres,
    paquetAndroid,
    installationManuelle,
    derniereVerification: derniere,
  } = useEtatMiseAJour();
  const occupe = verification || installation;

  const verifier = () => suivi.verifier(effacerRappelMiseAJour);
  const installer = () => (manifeste ? suivi.installer(manifeste, utilisateur) : Promise.resolve());
  const reessayer = () => void (manifeste ? installer() : verifier());
  const version = manifeste ? versionAnnoncee(manifeste) : '';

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
      {erreur && installationManuelle && <AideInstallationManuelle manuelle={installationManuelle} />}
      {info && !erreur && (
        <p class="mavelo-maj-info" role="status">
          {info}
        </p>
      )}
      {manifeste && (
        <div class="mavelo-maj-offre">
          <h2>Nouvelle version {version} prête à installer</h2>
          <p>
            Empreinte vérifiée : {empreinteNormalisee(manifeste).slice(0, 16)}…{texteTaille(manifeste.size_bytes)}
          </p>
          <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={occupe} onClick={() => void installer()}>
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
        <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={occupe} onClick={() => void suivi.lancerPaquet()}>
          Lancer l'installation maintenant
        </button>
      )}
    </section>
  );
}
