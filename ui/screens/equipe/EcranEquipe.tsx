// The screen "Équipe & Wi-Fi": the Wi-Fi sharing card at the top (with the team access
// report buttons), the team accounts and invitations, and the packet buttons at its foot.
// Every part shows its messages in the one information line under the card header.
import { useState } from 'preact/hooks';
import type { ProprietesEcran } from '../shell/contrat';
import { CarteWifi } from './CarteWifi';
import { BoutonsPaquets } from './BoutonsPaquets';
import { BoutonsRapportEquipe } from './BoutonsRapportEquipe';
import { SectionEquipe } from './SectionEquipe';

export function EcranEquipe(props: ProprietesEcran) {
  const [message, setMessage] = useState('');
  return (
    <div class="mavelo-ecran-equipe">
      <CarteWifi {...props} message={message} annoncer={setMessage} boutonsRapport={<BoutonsRapportEquipe {...props} annoncer={setMessage} />} />
      <SectionEquipe {...props} annoncer={setMessage} />
      <BoutonsPaquets {...props} annoncer={setMessage} />
    </div>
  );
}
