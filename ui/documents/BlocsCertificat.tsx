// The parts of a preview sheet in certificate mode: the issuer's header, the learner and the
// wording under the title, and the issuer's signature block.
import { EMETTEUR, LIGNE_CONTACT_EMETTEUR } from './emetteur';
import { LIGNE_POUR_EMETTEUR, ligneFaitAEmetteur, type ModeOfficielMavelo } from './titreOfficiel';

export function EnteteEmetteur({
  reference,
  dateReussite,
  dateDelivrance,
}: {
  reference?: string;
  dateReussite: string;
  dateDelivrance: string;
}) {
  return (
    <header class="mavelo-a4-feuille-entete officiel">
      <div>
        <div class="mavelo-a4-feuille-emetteur">{EMETTEUR.nom}</div>
        <div class="mavelo-a4-feuille-slogan">{EMETTEUR.slogan}</div>
        <div class="mavelo-a4-feuille-niveau">{LIGNE_CONTACT_EMETTEUR}</div>
      </div>
      <div class="mavelo-a4-feuille-logo">
        <img src={EMETTEUR.logo} alt="" />
      </div>
      <div class="mavelo-a4-feuille-mentions">
        {reference && <div>Réf. : {reference}</div>}
        <div>Réussite : {dateReussite}</div>
        <div>Délivré le : {dateDelivrance}</div>
      </div>
    </header>
  );
}

export function CorpsTitre({ officiel }: { officiel: ModeOfficielMavelo }) {
  return (
    <div class="mavelo-a4-feuille-titre-officiel">
      <div class="decerne">Décerné à</div>
      <div class="apprenant">{officiel.apprenant}</div>
      <p class="corps">{officiel.corpsTexte}</p>
    </div>
  );
}

export function SignatureEmetteur({ date }: { date: string }) {
  return (
    <div class="mavelo-a4-feuille-signature officiel">
      <div class="mavelo-a4-feuille-fait">{ligneFaitAEmetteur(date)}</div>
      <div class="pour">{LIGNE_POUR_EMETTEUR}</div>
      <div class="mavelo-a4-feuille-fonction">{EMETTEUR.fonctionSignataire}</div>
      <div class="mavelo-a4-feuille-visuels">
        <img class="sig" src={EMETTEUR.signature} alt="" />
        <img class="cachet" src={EMETTEUR.cachet} alt="" />
      </div>
      <div class="trait" />
      <div class="mavelo-a4-feuille-nom">{EMETTEUR.nomSignataire}</div>
    </div>
  );
}
