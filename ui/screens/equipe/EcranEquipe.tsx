// The screen "Équipe & Wi-Fi": the Wi-Fi sharing card at the top (with the team access
// report buttons), the team accounts and invitations, and the packet buttons at its foot.
// Each part shows its messages beside its own controls.
import type { ProprietesEcran } from '../shell/contrat';
import { CarteWifi } from './CarteWifi';
import { BoutonsPaquets } from './BoutonsPaquets';
import { BoutonsRapportEquipe } from './BoutonsRapportEquipe';
import { FournisseurMessagesEquipe, useAnnonce } from './messagesEquipe';
import { SectionEquipe } from './SectionEquipe';

function Contenu(props: ProprietesEcran) {
  const annoncerWifi = useAnnonce('wifi');
  return (
    <div class="mavelo-ecran-equipe">
      <CarteWifi {...props} annoncer={annoncerWifi} boutonsRapport={<BoutonsRapportEquipe {...props} annoncer={annoncerWifi} />} />
      <SectionEquipe {...props} />
      <BoutonsPaquets {...props} />
    </div>
  );
}

export function EcranEquipe(props: ProprietesEcran) {
  return (
    <FournisseurMessagesEquipe>
      <Contenu {...props} />
    </FournisseurMessagesEquipe>
  );
}
