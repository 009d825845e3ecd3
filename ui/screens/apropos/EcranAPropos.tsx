// "À propos": what the application is for, its version, and the issuer's identity block.
import { NOM_APPLICATION, VERSION_APPLICATION } from '../../core/identity';
import { EMETTEUR } from '../../documents/emetteur';
import { Icone } from '../../widgets/Icone';
import type { ProprietesEcran } from '../shell/contrat';
import './apropos.css';

export const OBJET_APPLICATION =
  "Délégué de quartier, assurant l'interface entre les habitants et la mairie, gérant les doléances, les projets d'infrastructure et l'hygiène : administration des zones et attestations de résidence, enregistrement et transmission des doléances citoyennes à la mairie, suivi des ouvrages publics de proximité (passerelles, bornes-fontaines, drainage, éclairage), inspections d'hygiène et de salubrité, ainsi que gestion transparente du budget participatif.";

export function EcranAPropos({ shell }: ProprietesEcran) {
  return (
    <div class="mavelo-apropos">
      <section class="mavelo-carte">
        <div class="mavelo-apropos-entete">
          <img class="mavelo-apropos-icone" src="/medias/logos/icone-192.png" alt="" width={58} height={58} />
          <span class="mavelo-apropos-plaque">
            <img src={EMETTEUR.logo} alt={`Logo ${EMETTEUR.nom}`} width={88} height={44} />
          </span>
          <div>
            <h1>À propos — {NOM_APPLICATION}</h1>
            <p>Version publique {VERSION_APPLICATION}</p>
          </div>
        </div>
        {shell.ecranAccessible('mises_a_jour') && (
          <button type="button" class="mavelo-btn" onClick={() => shell.allerA('mises_a_jour')}>
            <Icone nom="rafraichir" />
            {' Mises à jour & Nouveautés'}
          </button>
        )}
        <p class="mavelo-apropos-objet">{OBJET_APPLICATION}</p>
        <p>
          <strong>Version publique :</strong> {VERSION_APPLICATION}
          <br />
          <strong>Assistance officielle MAVELO (WhatsApp) :</strong> {EMETTEUR.numero}
        </p>
        <hr />
        <div class="mavelo-emetteur">
          <div class="mavelo-emetteur-titre">Éditeur officiel</div>
          <p class="mavelo-emetteur-slogan">{EMETTEUR.slogan}</p>
          <div class="mavelo-emetteur-signature">
            <div class="mavelo-emetteur-pour">POUR {EMETTEUR.nom}</div>
            <div>{EMETTEUR.fonctionSignataire}</div>
            <div class="mavelo-emetteur-visuels">
              <img src={EMETTEUR.signature} alt={`Signature du signataire ${EMETTEUR.nom}`} width={118} height={76} />
              <img src={EMETTEUR.cachet} alt={`Cachet ${EMETTEUR.nom}`} width={84} height={84} />
            </div>
            <div class="mavelo-emetteur-regle" />
            <div class="mavelo-emetteur-nom">{EMETTEUR.nomSignataire}</div>
          </div>
        </div>
      </section>
    </div>
  );
}
