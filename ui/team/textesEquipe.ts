// The texts of the team accounts and invitations, shared by the screen, the report and the rules.
import type { Compte } from '../security/compte';
import { estProprietaire } from './roles';

export const TEXTES_INVITATION = {
  annulee: 'Cette invitation a été annulée.',
  consommee: 'Cette invitation a déjà été utilisée.',
  expiree: 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.',
  codeIncorrect: "Code d'invitation incorrect.",
  codeMalForme: "Saisissez le code d'invitation à 6 chiffres.",
  codeIntrouvable: "Aucun code d'invitation correspondant trouvé sur cet appareil maître.",
} as const;

export const TEXTES_EQUIPE = {
  saisieIncomplete: "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
  identifiantExistant: 'Cet identifiant existe déjà sur cet appareil.',
  lienCopie: "Lien d'invitation exact copié dans le presse-papiers.",
  messageCopie: "Message d'invitation copié dans le presse-papiers.",
  lienApresActivation:
    'Le lien et le QR Code de cette invitation apparaîtront ici dès que le partage Wi-Fi local sera actif : activez-le en haut de cet écran.',
  numeroWhatsappDemande: "Saisissez le numéro WhatsApp du collaborateur : l'invitation n'est envoyée qu'au numéro que vous indiquez.",
} as const;

export const messageCollaborateurCree = (code: string): string =>
  `Collaborateur créé (premier accès protégé). Invitation ${code} valable 15 minutes prête.`;

export const messageNouvelleInvitation = (nomComplet: string, code: string): string =>
  `Nouvelle invitation 15 minutes générée pour ${nomComplet} : code ${code}.`;

export const messageInvitationValidee = (code: string, nomComplet: string, identifiant: string): string =>
  `Invitation ${code} vérifiée et validée pour ${nomComplet} (${identifiant}). Ce collaborateur peut se connecter.`;

export const messageInvitationCompteRevoque = (code: string, identifiant: string): string =>
  `Invitation ${code} non validée : le compte ${identifiant} est révoqué. Réactivez-le dans « Comptes de l'équipe » pour qu'il puisse se connecter.`;

export const messageActivation = (identifiant: string, actif: boolean): string =>
  actif ? `Compte ${identifiant} réactivé.` : `Accès de ${identifiant} révoqué immédiatement.`;

/** "—" for the owner, else whether the collaborator still has to replace the initial secrets. */
export function textePremierAcces(c: Pick<Compte, 'role' | 'premier_acces'>): string {
  if (estProprietaire(c)) return '—';
  return c.premier_acces === true ? 'À personnaliser' : 'Personnalisé';
}

export const texteStatutCompte = (c: Pick<Compte, 'actif'>): string => (c.actif ? 'Actif' : 'Révoqué');

/** Audit actions of the team. */
export const ACTIONS_AUDIT_EQUIPE = {
  ajout: 'AJOUT_COLLABORATEUR',
  invitationValidee: 'INVITATION_VALIDEE',
  revocation: 'REVOCATION_COLLAB',
  reactivation: 'REACTIVATION_COLLAB',
} as const;
