// The team part of the screen "Équipe & Wi-Fi": create a collaborator, check a code, the
// invitation just made and the accounts table. Messages go to the screen's information line.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { lireComptes } from '../../security/comptesLocaux';
import type { Compte } from '../../security/compte';
import { definirActivation, inviterDeNouveau } from '../../team/comptesEquipe';
import { invitationAffichee, NOM_WIFI_DEFAUT, type Invitation } from '../../team/invitations';
import { abonnerEtatPartage, adresseBaseInvitations, etatPartage } from '../../team/relaisPartage';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';
import { FormulaireCollaborateur } from './FormulaireCollaborateur';
import { InvitationAffichee } from './InvitationAffichee';
import { TableauComptes } from './TableauComptes';
import { VerificationCode } from './VerificationCode';
import './sectionEquipe.css';

interface Proprietes extends ProprietesEcran {
  annoncer(message: string): void;
}

export function SectionEquipe(props: Proprietes) {
  const { session, annoncer } = props;
  const [comptes, setComptes] = useState<Compte[] | null>(null);
  const [invitation, setInvitation] = useState<Invitation | null>(null);
  const [nomWifi, setNomWifi] = useState(NOM_WIFI_DEFAUT);
  const [partage, setPartage] = useState(etatPartage);
  const [occupe, setOccupe] = useState(false);
  const lancer = useMemo(() => uneALaFois(setOccupe), []);
  const autorise = !session.collaborateur && session.permissions.peutGererEquipe;

  const recharger = async () => {
    try {
      setComptes(await lireComptes());
    } catch (e) {
      setComptes([]);
      annoncer(e instanceof Error ? e.message : String(e));
    }
  };

  useEffect(() => {
    if (autorise) void recharger();
    // Sharing started or stopped: the invitation shown points to the server's address.
    return abonnerEtatPartage(() => setPartage(etatPartage()));
  }, [autorise]);

  if (!autorise) return null;

  const inviter = (c: Compte) =>
    void lancer(async () => {
      try {
        const r = await inviterDeNouveau(c, adresseBaseInvitations(window.location.origin));
        setInvitation(r.invitation);
        annoncer(r.message);
      } catch (e) {
        annoncer(e instanceof Error ? e.message : String(e));
      }
    });

  const activer = (c: Compte, actif: boolean) =>
    void lancer(async () => {
      try {
        const message = await definirActivation(c.id, actif, session.compte.identifiant);
        if (message) annoncer(message);
      } catch (e) {
        annoncer(e instanceof Error ? e.message : String(e));
      }
      await recharger();
    });

  return (
    <div class="mavelo-equipe">
      <div class="mavelo-equipe-grille">
        <FormulaireCollaborateur
          {...props}
          nomWifi={nomWifi}
          surNomWifi={setNomWifi}
          surCree={(inv) => {
            setInvitation(inv);
            void recharger();
          }}
        />
        <div class="mavelo-equipe-colonne">
          <VerificationCode annoncer={annoncer} />
          {invitation && (
            <InvitationAffichee
              invitation={invitationAffichee(invitation, partage)}
              nomWifi={nomWifi}
              nomProprietaire={session.compte.nom_complet}
              annoncer={annoncer}
            />
          )}
        </div>
      </div>
      <TableauComptes comptes={comptes} occupe={occupe} surInviter={inviter} surActivation={activer} />
    </div>
  );
}
