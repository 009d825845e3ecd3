// The team part of the screen "Équipe & Wi-Fi": create a collaborator, check a code, the
// invitation just made and the accounts table, each with its own message line.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { paysParCode } from '../../core/pays';
import { lireComptes } from '../../security/comptesLocaux';
import type { Compte } from '../../security/compte';
import { definirActivation, inviterDeNouveau } from '../../team/comptesEquipe';
import { invitationAffichee, NOM_WIFI_DEFAUT, type Invitation } from '../../team/invitations';
import { abonnerEquipeModifiee, abonnerEtatPartage, adresseBaseInvitations, etatPartage } from '../../team/relaisPartage';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';
import { FormulaireCollaborateur } from './FormulaireCollaborateur';
import { InvitationAffichee } from './InvitationAffichee';
import { useAnnonce, useAnnonceZones } from './messagesEquipe';
import { TableauComptes, zoneCompte } from './TableauComptes';
import { VerificationCode } from './VerificationCode';
import './sectionEquipe.css';

export function SectionEquipe(props: ProprietesEcran) {
  const { session } = props;
  const [comptes, setComptes] = useState<Compte[] | null>(null);
  const [invitation, setInvitation] = useState<Invitation | null>(null);
  const [nomWifi, setNomWifi] = useState(NOM_WIFI_DEFAUT);
  const [partage, setPartage] = useState(etatPartage);
  const [occupe, setOccupe] = useState(false);
  const lancer = useMemo(() => uneALaFois(setOccupe), []);
  const annoncerComptes = useAnnonce('comptes');
  const annoncerInvitation = useAnnonce('invitation');
  const annoncerCreation = useAnnonce('creation');
  const annoncerCode = useAnnonce('code');
  const annoncerZone = useAnnonceZones();
  const annoncerLigne = (c: Compte, texte: string) => annoncerZone(zoneCompte(c), texte);
  const autorise = !session.collaborateur && session.permissions.peutGererEquipe;

  const recharger = async () => {
    try {
      setComptes(await lireComptes());
    } catch (e) {
      setComptes([]);
      annoncerComptes(e instanceof Error ? e.message : String(e));
    }
  };

  useEffect(() => {
    if (!autorise) return;
    void recharger();
    // Sharing started or stopped: the invitation shown points to the server's address.
    const sansPartage = abonnerEtatPartage(() => setPartage(etatPartage()));
    // A pull took accounts back from the server (a collaborator's first access): read them again.
    const sansEquipe = abonnerEquipeModifiee(() => void recharger());
    return () => {
      sansPartage();
      sansEquipe();
    };
  }, [autorise]);

  if (!autorise) return null;

  const inviter = (c: Compte) =>
    void lancer(async () => {
      try {
        const r = await inviterDeNouveau(c, adresseBaseInvitations());
        setInvitation(r.invitation);
        annoncerInvitation(r.message);
      } catch (e) {
        annoncerLigne(c, e instanceof Error ? e.message : String(e));
      }
    });

  const activer = (c: Compte, actif: boolean) =>
    void lancer(async () => {
      try {
        const message = await definirActivation(c.id, actif, session.compte.identifiant);
        if (message) annoncerLigne(c, message);
      } catch (e) {
        annoncerLigne(c, e instanceof Error ? e.message : String(e));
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
          annoncer={annoncerCreation}
          surCree={(inv, message) => {
            setInvitation(inv);
            annoncerInvitation(message);
            void recharger();
          }}
        />
        <div class="mavelo-equipe-colonne">
          <VerificationCode annoncer={annoncerCode} />
          {invitation && (
            <InvitationAffichee
              invitation={invitationAffichee(invitation, partage)}
              indicatif={paysParCode(session.structure.paysCode).indicatif}
              nomWifi={nomWifi}
              nomProprietaire={session.compte.nom_complet}
              annoncer={annoncerInvitation}
            />
          )}
        </div>
      </div>
      <TableauComptes comptes={comptes} occupe={occupe} surInviter={inviter} surActivation={activer} />
    </div>
  );
}
