// The account record kept in the `comptes` store, and the rules of the owner's set-up
// and of the PIN sign-in that need no database.
import type { CodeRole } from '../core/droits';
import { paysParCode, type Pays } from '../core/pays';
import { mentionsPourPays, structureParDefaut, VILLE_SIGNATURE_DEFAUT, type Structure } from '../core/structure';

export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: CodeRole | string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}

export const MESSAGES_ACCES = {
  identifiantProprietaireObligatoire: "L'identifiant Propriétaire est obligatoire.",
  pinInitialisation: 'Le code PIN doit comporter exactement 6 chiffres.',
  pinConfirmation: 'Les deux codes PIN saisis sont différents : retapez le même code.',
  identifiantObligatoire: 'Sélectionnez ou saisissez votre identifiant.',
  pinConnexion: 'Saisissez votre code PIN personnel à 6 chiffres.',
  identifiantIntrouvable: 'Identifiant introuvable sur cet appareil.',
  compteRevoque: 'Ce compte a été révoqué par le Propriétaire.',
  pinIncorrect: 'Code PIN incorrect. Veuillez réessayer.',
  dejaInitialise: 'Cet appareil est déjà initialisé : déverrouillez-le avec votre code PIN.',
} as const;

export const SIGNATAIRE_FONCTION_FORMULAIRE = 'Le Directeur';
export const IDENTIFIANT_PROPRIETAIRE_DEFAUT = 'proprietaire';

const SIX_CHIFFRES = /^\d{6}$/;

/** Digits only, six at most: what a PIN field keeps of what is typed. */
export function filtrerPin(saisie: string): string {
  return saisie.replace(/\D/g, '').slice(0, 6);
}

export interface SaisieInitialisation {
  identifiant: string;
  pin: string;
  paysCode: string;
  nomOrganisme: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

/**
 * The first failing check of the set-up form, or null. The PIN is typed twice: a typo in the
 * only PIN of the owner would lock the office out of its own device.
 */
export function verifierInitialisation(s: Pick<SaisieInitialisation, 'identifiant' | 'pin'> & { confirmationPin: string }): string | null {
  if (s.identifiant.trim() === '') return MESSAGES_ACCES.identifiantProprietaireObligatoire;
  if (!SIX_CHIFFRES.test(s.pin)) return MESSAGES_ACCES.pinInitialisation;
  if (s.confirmationPin !== s.pin) return MESSAGES_ACCES.pinConfirmation;
  return null;
}

export function structureInitiale(s: SaisieInitialisation): Structure {
  const pays: Pays = paysParCode(s.paysCode);
  return {
    ...structureParDefaut(),
    nomOrganisme: s.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: mentionsPourPays(pays),
    villeSignature: s.villeSignature.trim() || VILLE_SIGNATURE_DEFAUT,
    signataireTitre: '',
    signataireNom: s.signataireNom.trim(),
    signataireFonction: s.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

export function compteProprietaire(s: SaisieInitialisation, id: string, selHex: string, pinHashHex: string, maintenant: Date): Compte {
  const identifiant = s.identifiant.trim();
  return {
    id,
    identifiant,
    nom_affiche: identifiant,
    nom_complet: s.signataireNom.trim() || identifiant,
    role: 'proprietaire',
    sel_hex: selHex,
    pin_hash_hex: pinHashHex,
    actif: true,
    cree_le: maintenant.toISOString(),
  };
}

const texte = (v: unknown, defaut = ''): string => (typeof v === 'string' ? v : defaut);

/**
 * A stored account read defensively: an entry without a text `id` is unusable (null); any other
 * field of the wrong type takes a harmless default (no identifier, no credential, not active).
 */
export function compteLu(valeur: unknown): Compte | null {
  if (typeof valeur !== 'object' || valeur === null) return null;
  const v = valeur as Record<string, unknown>;
  if (typeof v.id !== 'string' || v.id === '') return null;
  const identifiant = texte(v.identifiant);
  const compte: Compte = {
    id: v.id,
    identifiant,
    nom_affiche: texte(v.nom_affiche, identifiant),
    nom_complet: texte(v.nom_complet, identifiant),
    role: texte(v.role, 'lecteur'),
    sel_hex: texte(v.sel_hex),
    pin_hash_hex: texte(v.pin_hash_hex),
    actif: v.actif === true,
    cree_le: texte(v.cree_le),
  };
  if (typeof v.mot_de_passe_hash_hex === 'string') compte.mot_de_passe_hash_hex = v.mot_de_passe_hash_hex;
  if (typeof v.premier_acces === 'boolean') compte.premier_acces = v.premier_acces;
  if (typeof v.telephone_whatsapp === 'string') compte.telephone_whatsapp = v.telephone_whatsapp;
  return compte;
}

/** Active accounts as the sign-in list shows them: the owner first, then by identifier. */
export function comptesPourConnexion(comptes: readonly Compte[]): Compte[] {
  const actifs = comptes.filter((c) => c.actif);
  return actifs.sort((a, b) => {
    const pa = a.role === 'proprietaire' ? 0 : 1;
    const pb = b.role === 'proprietaire' ? 0 : 1;
    return pa !== pb ? pa - pb : a.identifiant.localeCompare(b.identifiant, 'fr');
  });
}

/** The account a session key names, when it exists and is active. */
export function compteDeSession(comptes: readonly Compte[], uid: string | null): Compte | null {
  if (!uid) return null;
  return comptes.find((c) => c.id === uid && c.actif) ?? null;
}

export type ResultatDeverrouillage = { ok: true; compte: Compte } | { ok: false; message: string; pinErrone: boolean };

/** Unlock checks in their order; the hash is computed only once the account is known. */
export async function deverrouiller(
  comptes: readonly Compte[],
  identifiantSaisi: string,
  pin: string,
  hacher: (pin: string, selHex: string) => Promise<string>,
): Promise<ResultatDeverrouillage> {
  const identifiant = identifiantSaisi.trim().toLowerCase();
  if (identifiant === '') return { ok: false, message: MESSAGES_ACCES.identifiantObligatoire, pinErrone: false };
  if (!SIX_CHIFFRES.test(pin)) return { ok: false, message: MESSAGES_ACCES.pinConnexion, pinErrone: false };
  const compte = comptes.find((c) => c.identifiant.trim().toLowerCase() === identifiant);
  if (!compte) return { ok: false, message: MESSAGES_ACCES.identifiantIntrouvable, pinErrone: false };
  if (!compte.actif) return { ok: false, message: MESSAGES_ACCES.compteRevoque, pinErrone: false };
  // An account stored without a usable salt or PIN hash can never match.
  const utilisable = compte.sel_hex !== '' && compte.pin_hash_hex !== '';
  const hash = utilisable ? await hacher(pin, compte.sel_hex) : '';
  if (!utilisable || !egaliteConstante(hash, compte.pin_hash_hex.toLowerCase())) {
    return { ok: false, message: MESSAGES_ACCES.pinIncorrect, pinErrone: true };
  }
  return { ok: true, compte };
}

function egaliteConstante(a: string, b: string): boolean {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i += 1) diff |= a.charCodeAt(i) ^ b.charCodeAt(i);
  return diff === 0;
}

/** The status line under the six PIN dots. */
export function ligneEtatPin(nbChiffres: number, verification: boolean, erreur: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (erreur) return 'Code PIN erroné — saisissez vos 6 chiffres';
  if (nbChiffres === 0) return 'Saisissez vos 6 chiffres';
  if (nbChiffres < 6) return `Saisie en cours : ${nbChiffres} / 6 chiffres`;
  return '6 / 6 chiffres saisis — prêt à déverrouiller';
}
