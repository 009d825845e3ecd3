// The invitation just made: code, exact link, the WhatsApp text, copy and send buttons,
// and the QR code of the link on a white tile. While sharing is off no device can open a
// link: the code shows alone, with a word on when the link and QR code appear.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { NOM_APPLICATION } from '../../core/identity';
import { numeroDestinataire } from '../../bridge/lienWhatsApp';
import { copierTexte } from '../../bridge/pressePapiers';
import { ouvrirWhatsApp } from '../../bridge/whatsapp';
import { messageInvitation, type Invitation } from '../../team/invitations';
import { encoderQrSvg } from '../../team/qrCode';
import { TEXTES_EQUIPE } from '../../team/textesEquipe';
import { MessageZone } from './messagesEquipe';

const TAILLE_QR_DESSIN = 200;

interface Proprietes {
  invitation: Invitation;
  /** The dialling code the number fields are pre-filled with. */
  indicatif: string;
  nomWifi: string;
  nomProprietaire: string;
  annoncer(message: string): void;
}

export function InvitationAffichee({ invitation, indicatif, nomWifi, nomProprietaire, annoncer }: Proprietes) {
  const message = messageInvitation(NOM_APPLICATION, invitation, nomWifi, nomProprietaire);
  const carte = useRef<HTMLElement>(null);
  const champNumero = useRef<HTMLInputElement>(null);
  const lien = invitation.lien_local;
  // The number this invitation goes to: the account's, or one typed here when it has none.
  const [numero, setNumero] = useState(invitation.telephone_whatsapp);
  const [demandeNumero, setDemandeNumero] = useState(false);
  useEffect(() => {
    setNumero(invitation.telephone_whatsapp);
    setDemandeNumero(false);
  }, [invitation.code, invitation.cree_le]);
  // A new invitation (made from the form or a table row) is brought into view.
  useEffect(() => carte.current?.scrollIntoView({ block: 'nearest' }), [invitation.code, invitation.cree_le]);
  useEffect(() => {
    if (demandeNumero) champNumero.current?.focus();
  }, [demandeNumero]);
  const qr = useMemo(() => (lien ? encoderQrSvg(lien, TAILLE_QR_DESSIN) : ''), [lien]);

  const copier = async (texte: string, confirmation: string) => {
    // A refused clipboard is not reported: the text stays on screen to copy by hand.
    if (await copierTexte(texte)) annoncer(confirmation);
  };
  const envoyer = async () => {
    const destinataire = numeroDestinataire(numero, indicatif);
    if (destinataire === null) {
      if (!demandeNumero) setNumero(`${indicatif} `);
      setDemandeNumero(true);
      champNumero.current?.focus();
      annoncer(TEXTES_EQUIPE.numeroWhatsappDemande);
      return;
    }
    const r = await ouvrirWhatsApp(message, destinataire);
    annoncer(r.message);
  };

  return (
    <section ref={carte} class="mavelo-carte mavelo-equipe-carte mavelo-equipe-invitation" aria-labelledby="equipe-invitation-titre">
      <div class="mavelo-equipe-invitation-texte">
        <h2 id="equipe-invitation-titre">
          Code d'invitation 15 minutes : <span class="mavelo-equipe-code-affiche">{invitation.code}</span>
        </h2>
        {lien ? (
          <>
            <p class="mavelo-equipe-lien">
              Lien exact : <span>{lien}</span>
            </p>
            <pre class="mavelo-equipe-message" tabIndex={0} aria-label="Message d'invitation">
              {message}
            </pre>
            {demandeNumero && (
              <div class="mavelo-champ mavelo-equipe-numero">
                <label for="equipe-invitation-numero">N° WhatsApp du collaborateur</label>
                <input
                  ref={champNumero}
                  id="equipe-invitation-numero"
                  type="tel"
                  autocomplete="off"
                  maxLength={32}
                  value={numero}
                  onInput={(e) => setNumero((e.currentTarget as HTMLInputElement).value)}
                />
              </div>
            )}
            <div class="mavelo-actions">
              <button type="button" class="mavelo-btn" onClick={() => void copier(lien, TEXTES_EQUIPE.lienCopie)}>
                Copier le lien
              </button>
              <button type="button" class="mavelo-btn" onClick={() => void copier(message, TEXTES_EQUIPE.messageCopie)}>
                Copier l'invitation
              </button>
              <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={() => void envoyer()}>
                Envoyer sur WhatsApp
              </button>
            </div>
          </>
        ) : (
          <p class="mavelo-equipe-lien-attente">{TEXTES_EQUIPE.lienApresActivation}</p>
        )}
        <MessageZone zone="invitation" />
      </div>
      {lien && (
        <figure class="mavelo-equipe-qr">
          <img src={qr} width={176} height={176} alt={`QR Code invitation ${invitation.code}`} />
          <figcaption>Scanner pour rejoindre</figcaption>
        </figure>
      )}
    </section>
  );
}
