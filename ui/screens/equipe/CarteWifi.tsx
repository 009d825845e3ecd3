// Top card of the team screen: the owner's Wi-Fi sharing (title, explanation, the team
// report buttons, the state badge) and the information line shared by the whole screen.
import type { ComponentChildren } from 'preact';
import type { ProprietesEcran } from '../shell/contrat';

export interface ProprietesCarteWifi extends ProprietesEcran {
  message: string;
  annoncer(message: string): void;
  /** The team access report buttons, drawn in the card header. */
  boutonsRapport: ComponentChildren;
}

export function CarteWifi({ message, boutonsRapport }: ProprietesCarteWifi) {
  return (
    <section class="mavelo-carte mavelo-carte-wifi" aria-labelledby="titre-partage-wifi">
      <h2 id="titre-partage-wifi">Partage Wi-Fi local multi-appareils</h2>
      <p>
        Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur
        navigateur ou QR Code sur le même réseau Wi-Fi.
      </p>
      <div class="mavelo-carte-wifi-actions">{boutonsRapport}</div>
      <p class="mavelo-info" role="status" aria-live="polite">
        {message}
      </p>
    </section>
  );
}
