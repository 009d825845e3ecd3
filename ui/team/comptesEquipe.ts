// The owner's team operations on this device: creating a collaborator with its first
// invitation, new invitations, the manual code check, revoking and restoring. Each change
// is written with its audit entry in one transaction, then told to the Wi-Fi sharing.
import { base, CLE_INVITATIONS } from '../core/base';
import { ajouterEntreeJournal } from '../core/journal';
import type { CodeRole } from '../core/droits';
import { annoncerComptesModifies } from '../security/annonceComptes';
import { compteLu, type Compte } from '../security/compte';
import { hacherSecret, nouveauSel, nouvelUuid } from '../security/identifiants';
import {
  ajouterInvitation,
  creerInvitation,
  invitationsSurAdresse,
  listeInvitationsLue,
  trouverInvitation,
  validerInvitation,
  type Invitation,
} from './invitations';
import { apresCreationOuInvitation, apresRevocation } from './relaisPartage';
import { estProprietaire, ROLES_COLLABORATEUR } from './roles';
import {
  ACTIONS_AUDIT_EQUIPE,
  messageActivation,
  messageCollaborateurCree,
  messageInvitationCompteRevoque,
  messageInvitationValidee,
  messageNouvelleInvitation,
  TEXTES_EQUIPE,
  TEXTES_INVITATION,
} from './textesEquipe';

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  pin: string;
  motDePasse: string;
  telephoneWhatsapp: string;
  role: string;
}

export const LONGUEUR_MIN_MOT_DE_PASSE = 6;
const SIX_CHIFFRES = /^\d{6}$/;

export const identifiantNormalise = (saisie: string): string => saisie.trim().toLowerCase();

/** The form's first failing check, or null. */
export function verifierSaisieCollaborateur(s: SaisieCollaborateur): string | null {
  if (s.nomComplet.trim() === '' || s.identifiant.trim() === '') return TEXTES_EQUIPE.saisieIncomplete;
  if (s.motDePasse.length < LONGUEUR_MIN_MOT_DE_PASSE || !SIX_CHIFFRES.test(s.pin)) return TEXTES_EQUIPE.saisieIncomplete;
  return null;
}

const roleCollaborateur = (role: string): CodeRole =>
  (ROLES_COLLABORATEUR as readonly string[]).includes(role) ? (role as CodeRole) : 'lecteur';

function identifiantPris(comptes: readonly unknown[], identifiant: string): boolean {
  return comptes.some((c) => identifiantNormalise(compteLu(c)?.identifiant ?? '') === identifiant);
}

export type Resultat<T> = ({ ok: true } & T) | { ok: false; message: string };

type Db = ReturnType<typeof base>;
const lireListe = async (db: Db): Promise<Invitation[]> => listeInvitationsLue((await db.meta.get(CLE_INVITATIONS))?.valeur);
const ecrireListe = (db: Db, liste: Invitation[]) => db.meta.put({ cle: CLE_INVITATIONS, valeur: liste });

export async function invitationsStockees(): Promise<Invitation[]> {
  return lireListe(base());
}

/** Adds an invitation at the head of the stored list (30 at most) within the caller's transaction. */
async function enregistrerNouvelle(db: Db, inv: Invitation): Promise<void> {
  await ecrireListe(db, ajouterInvitation(await lireListe(db), inv));
}

/**
 * Creates the account (identifier lower-cased, one new salt for the PIN and the password hashes)
 * and its first invitation on `adresseBase`, with the audit entry. `acteur` is the signed-in identifier.
 */
export async function creerCollaborateur(
  s: SaisieCollaborateur,
  acteur: string,
  adresseBase: string,
): Promise<Resultat<{ compte: Compte; invitation: Invitation; message: string }>> {
  const refus = verifierSaisieCollaborateur(s);
  if (refus) return { ok: false, message: refus };
  const identifiant = identifiantNormalise(s.identifiant);
  const db = base();
  if (identifiantPris(await db.comptes.toArray(), identifiant)) return { ok: false, message: TEXTES_EQUIPE.identifiantExistant };

  // Hashing takes a while and cannot run inside a database transaction.
  const sel = nouveauSel();
  const [pinHash, motDePasseHash] = await Promise.all([hacherSecret(s.pin, sel), hacherSecret(s.motDePasse, sel)]);
  const maintenant = new Date();
  const compte: Compte = {
    id: nouvelUuid(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: s.nomComplet.trim(),
    role: roleCollaborateur(s.role),
    sel_hex: sel,
    pin_hash_hex: pinHash,
    mot_de_passe_hash_hex: motDePasseHash,
    actif: true,
    premier_acces: true,
    telephone_whatsapp: s.telephoneWhatsapp.trim(),
    cree_le: maintenant.toISOString(),
  };
  const invitation = creerInvitation(
    { collaborateurId: compte.id, identifiant, nomComplet: compte.nom_complet, telephoneWhatsapp: compte.telephone_whatsapp ?? '' },
    adresseBase,
    maintenant,
  );
  const cree = await db.transaction('rw', [db.comptes, db.meta, db.journal], async () => {
    // Checked again here: another tab may have created the same identifier meanwhile.
    if (identifiantPris(await db.comptes.toArray(), identifiant)) return false;
    await db.comptes.put(compte as unknown as { id: string } & Record<string, unknown>);
    await enregistrerNouvelle(db, invitation);
    await ajouterEntreeJournal(acteur, ACTIONS_AUDIT_EQUIPE.ajout, identifiant, compte.role);
    return true;
  });
  if (!cree) return { ok: false, message: TEXTES_EQUIPE.identifiantExistant };
  apresCreationOuInvitation();
  return { ok: true, compte, invitation, message: messageCollaborateurCree(invitation.code) };
}

/** A fresh invitation for an existing account; earlier ones stay as they are. No audit entry. */
export async function inviterDeNouveau(compte: Compte, adresseBase: string): Promise<{ invitation: Invitation; message: string }> {
  const invitation = creerInvitation(
    {
      collaborateurId: compte.id,
      identifiant: compte.identifiant,
      nomComplet: compte.nom_complet,
      telephoneWhatsapp: compte.telephone_whatsapp ?? '',
    },
    adresseBase,
  );
  const db = base();
  await db.transaction('rw', db.meta, () => enregistrerNouvelle(db, invitation));
  apresCreationOuInvitation();
  return { invitation, message: messageNouvelleInvitation(compte.nom_complet, invitation.code) };
}

/**
 * Sharing started at `adresseBase`: the stored invitations take their link on it (those made
 * while sharing was off had none), and the server is handed the list again.
 */
export async function relierInvitations(adresseBase: string): Promise<void> {
  if (!adresseBase) return;
  const db = base();
  const change = await db.transaction('rw', db.meta, async () => {
    const relues = invitationsSurAdresse(await lireListe(db), adresseBase);
    if (relues) await ecrireListe(db, relues);
    return relues !== null;
  });
  if (change) apresCreationOuInvitation();
}

/** The account an invitation was made for: by its id, else by its identifier (as the LAN server finds it). */
function compteDeLInvitation(comptes: readonly unknown[], inv: Invitation): Compte | null {
  const lus = comptes.map(compteLu).filter((c): c is Compte => c !== null);
  return (
    lus.find((c) => inv.collaborateur_id !== '' && c.id === inv.collaborateur_id) ??
    lus.find((c) => inv.identifiant !== '' && identifiantNormalise(c.identifiant) === identifiantNormalise(inv.identifiant)) ??
    null
  );
}

/**
 * The owner's manual check of a typed code. The check only reads: the collaborator still has
 * to sign in with that code on the phone, which a used invitation would refuse.
 */
export async function validerCodeSaisi(codeSaisi: string, maintenantMs: number = Date.now()): Promise<Resultat<{ message: string }>> {
  const code = codeSaisi.trim();
  if (!SIX_CHIFFRES.test(code)) return { ok: false, message: TEXTES_INVITATION.codeMalForme };
  const db = base();
  return db.transaction('rw', [db.meta, db.journal, db.comptes], async (): Promise<Resultat<{ message: string }>> => {
    const liste = await lireListe(db);
    const inv = trouverInvitation(liste, code);
    if (!inv) return { ok: false, message: TEXTES_INVITATION.codeIntrouvable };
    const r = validerInvitation(inv, code, maintenantMs);
    if (!r.valide) return { ok: false, message: r.raison };
    // A revoked account cannot sign in, whatever its invitation says: the code stays unused.
    if (compteDeLInvitation(await db.comptes.toArray(), inv)?.actif === false) {
      return { ok: false, message: messageInvitationCompteRevoque(code, inv.identifiant) };
    }
    await ajouterEntreeJournal(inv.identifiant, ACTIONS_AUDIT_EQUIPE.invitationValidee, code, '15min_ok');
    return { ok: true, message: messageInvitationValidee(code, inv.nom_complet, inv.identifiant) };
  });
}

/**
 * Revokes (`actif` false) or restores a collaborator as the row the owner pressed showed it.
 * The owner account is never changed; an account already in that state is not written again.
 * Only `actif` changes: the secrets and `premier_acces` stay as stored.
 */
export async function definirActivation(compteId: string, actif: boolean, acteur: string): Promise<string | null> {
  const db = base();
  const issue = await db.transaction('rw', [db.comptes, db.journal], async () => {
    const stocke = await db.comptes.get(compteId);
    const compte = compteLu(stocke);
    if (!stocke || !compte || estProprietaire(compte)) return null;
    if (compte.actif === actif) return { compte, change: false };
    await db.comptes.put({ ...stocke, actif });
    const action = actif ? ACTIONS_AUDIT_EQUIPE.reactivation : ACTIONS_AUDIT_EQUIPE.revocation;
    await ajouterEntreeJournal(acteur, action, compte.identifiant, String(compte.role));
    return { compte, change: true };
  });
  if (!issue) return null;
  if (issue.change) {
    annoncerComptesModifies();
    apresRevocation();
  }
  return messageActivation(issue.compte.identifiant, actif);
}
