// "Mises à jour & Nouveautés": the update check on the owner's device, and the news journal.
import type { ProprietesEcran } from '../shell/contrat';
import { CarteMisesAJour } from './CarteMisesAJour';
import { JournalNouveautesCarte } from './JournalNouveautesCarte';
import './misesAJour.css';

export function EcranMisesAJour({ session }: ProprietesEcran) {
  return (
    <div class="mavelo-mises-a-jour">
      {!session.collaborateur && <CarteMisesAJour utilisateur={session.compte.identifiant} />}
      <JournalNouveautesCarte />
    </div>
  );
}
