// Top card of the team screen: the owner's Wi-Fi sharing (title, explanation, the team
// report buttons, the state badge, start/stop, connected devices) and the message line of
// these controls.
import type { ComponentChildren } from 'preact';
import { useEffect, useMemo, useState } from 'preact/hooks';
import { libelleRole } from '../../core/droits';
import { demanderPartage, revoquerAppareil } from '../../team/commandesPartage';
import { abonnerEtatPartage, etatPartage } from '../../team/relaisPartage';
import { heureActivite, lireSessions, type SessionWifi } from '../../team/sessionsWifi';
import { avisFichierIllisible, lireFichiersIllisibles } from '../../team/fichiersIllisibles';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';
import { MessageZone } from './messagesEquipe';
import './wifi.css';

export interface ProprietesCarteWifi extends ProprietesEcran {
  annoncer(message: string): void;
  /** The team access report buttons, drawn in the card header. */
  boutonsRapport: ComponentChildren;
}

function useEtatPartage() {
  const [etat, setEtat] = useState(etatPartage);
  useEffect(() => abonnerEtatPartage(() => setEtat(etatPartage())), []);
  return etat;
}

function AppareilsConnectes({ sessions, surRevoquer }: { sessions: SessionWifi[]; surRevoquer(s: SessionWifi): void }) {
  return (
    <div class="mavelo-appareils-wifi">
      <h3>Appareils secondaires connectés ({sessions.length})</h3>
      {sessions.length === 0 ? (
        <p>
          Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien
          d'invitation (15 min).
        </p>
      ) : (
        <div class="mavelo-tableau-cadre">
          <table class="mavelo-tableau mavelo-tableau-compact">
            <thead>
              <tr>
                <th>Collaborateur</th>
                <th>Rôle</th>
                <th>Appareil</th>
                <th>Dernière activité</th>
                <th>Action</th>
              </tr>
            </thead>
            <tbody>
              {sessions.map((s) => (
                <tr key={s.token}>
                  <td>
                    {s.nom_complet} ({s.identifiant})
                  </td>
                  <td>{libelleRole(s.role)}</td>
                  <td>{s.device_label}</td>
                  <td>{heureActivite(s.derniere_activite_ms)}</td>
                  <td>
                    <button type="button" class="mavelo-btn mavelo-btn-petit mavelo-btn-danger" onClick={() => surRevoquer(s)}>
                      Révoquer cet appareil
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

// Shown for as long as this run of the program: the owner learns what was lost and
// where the damaged file is, whenever the screen is opened.
function FichiersIllisibles({ valeur }: { valeur: unknown }) {
  const fichiers = lireFichiersIllisibles(valeur);
  if (fichiers.length === 0) return null;
  return (
    <div class="mavelo-fichiers-illisibles" role="alert">
      <strong>Fichiers du partage Wi-Fi illisibles</strong>
      <ul>
        {fichiers.map((f) => (
          <li key={f.fichier}>{avisFichierIllisible(f)}</li>
        ))}
      </ul>
    </div>
  );
}

export function CarteWifi({ annoncer, boutonsRapport, session }: ProprietesCarteWifi) {
  const etat = useEtatPartage();
  const [occupe, setOccupe] = useState(0);
  const uneRevocation = useMemo(() => uneALaFois(), []);
  const utilisateur = session.compte.identifiant;
  const sessions = lireSessions(etat.sessions);

  // The press acts on what the button showed; it is never dropped while an earlier one runs.
  const basculer = () => {
    setOccupe((n) => n + 1);
    void demanderPartage(utilisateur, etat.actif ? 'arreter' : 'activer')
      .then((message) => {
        if (message !== null) annoncer(message);
      })
      .finally(() => setOccupe((n) => n - 1));
  };
  const revoquer = (s: SessionWifi) =>
    void uneRevocation(async () => {
      // A device already gone from the list (revoked by an earlier press) is not revoked twice.
      if (!lireSessions(etatPartage().sessions).some((x) => x.token === s.token)) return;
      try {
        annoncer(await revoquerAppareil(utilisateur, s));
      } catch (e) {
        annoncer(e instanceof Error ? e.message : String(e));
      }
    });

  return (
    <section class="mavelo-carte mavelo-carte-wifi" aria-labelledby="titre-partage-wifi">
      <h2 id="titre-partage-wifi">Partage Wi-Fi local multi-appareils</h2>
      <p>
        Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur navigateur ou QR Code
        sur le même réseau Wi-Fi.
      </p>
      <div class="mavelo-carte-wifi-actions">
        {boutonsRapport}
        {etat.actif ? (
          <span class="mavelo-badge mavelo-badge-vert">Actif · {etat.url_base}</span>
        ) : (
          <span class="mavelo-badge mavelo-badge-gris">Serveur Wi-Fi arrêté</span>
        )}
        <button
          type="button"
          class={etat.actif ? 'mavelo-btn mavelo-btn-danger' : 'mavelo-btn mavelo-btn-primaire'}
          aria-busy={occupe > 0}
          onClick={basculer}
        >
          {etat.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
        </button>
      </div>
      <MessageZone zone="wifi" />
      <FichiersIllisibles valeur={etat.fichiers_illisibles} />
      {etat.actif && <AppareilsConnectes sessions={sessions} surRevoquer={revoquer} />}
    </section>
  );
}
