// The invitation just made: code, exact link, the WhatsApp text, copy and send buttons,
// and the QR code of the link on a white tile.
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { NOM_APPLICATION } from '../../core/identity';
import { copierTexte } from '../../bridge/pressePapiers';
import { ouvrirWhatsApp } from '../../bridge/whatsapp';
import { messageInvitation, type Invitation } from '../../team/invitations';
import { encoderQrSvg } from '../../team/qrCode';
import { TEXTES_EQUIPE } from '../../team/textesEquipe';

const TAILLE_QR_DESSIN = 200;

interface Proprietes {
  invitation: Invitation;
  nomWifi: string;
  nomProprietaire: string;
  annoncer(message: string): void;
}

export function InvitationAffichee({ invitation, nomWifi, nomProprietaire, annoncer }: Proprietes) {
  const message = messageInvitation(NOM_APPLICATION, invitation, nomWifi, nomProprietaire);
  const carte = useRef<HTMLElement>(null);
  // A new invitation (made from the form or a table row) is brought into view.
  useEffect(() => carte.current?.scrollIntoView({ block: 'nearest' }), [invitation.code, invitation.cree_le]);
  const qr = useMemo(() => encoderQrSvg(invitation.lien_local, TAILLE_QR_DESSIN), [invitation.lien_local]);

  const copier = async (texte: string, confirmation: string) => {
    // A refused clipboard is not reported: the text stays on screen to copy by hand.
    if (await copierTexte(texte)) annoncer(confirmation);
  };
  const envoyer = async () => {
    const r = await ouvrirWhatsApp(message, invitation.telephone_whatsapp);
    annoncer(r.message);
  };

  return (
    <section ref={carte} class="mavelo-carte mavelo-equipe-carte mavelo-equipe-invitation" aria-labelledby="equipe-invitation-titre">
      <div class="mavelo-equipe-invitation-texte">
        <h2 id="equipe-invitation-titre">
          Code d'invitation 15 minutes : <span class="mavelo-equipe-code-affiche">{invitation.code}</span>
        </h2>
        <p class="mavelo-equipe-lien">
          Lien exact : <span>{invitation.lien_local}</span>
        </p>
        <pre class="mavelo-equipe-message" tabIndex={0} aria-label="Message d'invitation">
          {message}
        </pre>
        <div class="mavelo-actions">
          <button type="button" class="mavelo-btn" onClick={() => void copier(invitation.lien_local, TEXTES_EQUIPE.lienCopie)}>
            Copier le lien
          </button>
          <button type="button" class="mavelo-btn" onClick={() => void copier(message, TEXTES_EQUIPE.messageCopie)}>
            Copier l'invitation
          </button>
          <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={() => void envoyer()}>
            Envoyer sur WhatsApp
          </button>
        </div>
      </div>
      <figure class="mavelo-equipe-qr">
        <img src={qr} width={176} height={176} alt={`QR Code invitation ${invitation.code}`} />
        <figcaption>Scanner pour rejoindre</figcaption>
      </figure>
    </section>
  );
}
