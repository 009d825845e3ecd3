// Fifteen-minute invitations of collaborators: the six-digit code, the join link, the
// check of a typed code, the WhatsApp text and the list of the 30 newest kept on the device.
import { CHEMIN_REJOINDRE } from './detection';
import { TEXTES_INVITATION } from './textesEquipe';

export const DUREE_INVITATION_MS = 15 * 60 * 1000;
export const MAX_INVITATIONS = 30;
export const NOM_WIFI_DEFAUT = 'Wi-Fi Équipe';

export type StatutInvitation = 'active' | 'consommee' | 'annulee' | 'reservee' | 'expiree';

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  /** As the owner's screens or the LAN server wrote it; an unknown value counts as active. */
  statut: StatutInvitation | string;
}

const PLAGE_CODES = 1_000_000;
const PLAGE_UINT32 = 2 ** 32;
/** The largest multiple of a million a 32-bit value can reach: draws at or above it are redrawn. */
const LIMITE_SANS_BIAIS = PLAGE_UINT32 - (PLAGE_UINT32 % PLAGE_CODES);

export function tirerUint32(): number {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

/** Six decimal digits drawn uniformly (a draw in the uneven top slice is drawn again). */
export function genererCodeInvitation(tirer: () => number = tirerUint32): string {
  let v = tirer();
  while (v >= LIMITE_SANS_BIAIS) v = tirer();
  return String(v % PLAGE_CODES).padStart(6, '0');
}

/** The base address without trailing "/", then the join path and the code. */
export function lienInvitation(adresseBase: string, code: string): string {
  return `${adresseBase.replace(/\/+$/, '')}${CHEMIN_REJOINDRE}?invite=${code}`;
}

/**
 * The invitation as shown: while sharing runs at a known address, its link points there; while
 * it is off no device can open a link, so none is shown (the code alone is).
 */
export function invitationAffichee(inv: Invitation, partage: { actif: boolean; url_base: string }): Invitation {
  if (!partage.actif || !partage.url_base) return { ...inv, lien_local: '' };
  return { ...inv, lien_local: lienInvitation(partage.url_base, inv.code) };
}

/** The stored list with every link on the server's address; the same list when none changes. */
export function invitationsSurAdresse(liste: readonly Invitation[], adresseBase: string): Invitation[] | null {
  let change = false;
  const relues = liste.map((inv) => {
    const lien = lienInvitation(adresseBase, inv.code);
    if (inv.lien_local === lien) return inv;
    change = true;
    return { ...inv, lien_local: lien };
  });
  return change ? relues : null;
}

export interface DestinataireInvitation {
  collaborateurId: string;
  identifiant: string;
  nomComplet: string;
  telephoneWhatsapp: string;
}

/** `adresseBase` is the server's address, or empty while sharing is off (the link then waits for it). */
export function creerInvitation(
  d: DestinataireInvitation,
  adresseBase: string,
  maintenant: Date = new Date(),
  code: string = genererCodeInvitation(),
): Invitation {
  const expire = maintenant.getTime() + DUREE_INVITATION_MS;
  return {
    code,
    collaborateur_id: d.collaborateurId,
    identifiant: d.identifiant,
    nom_complet: d.nomComplet,
    telephone_whatsapp: d.telephoneWhatsapp,
    lien_local: adresseBase ? lienInvitation(adresseBase, code) : '',
    cree_le: maintenant.toISOString(),
    expire_le: new Date(expire).toISOString(),
    expire_le_ms: expire,
    statut: 'active',
  };
}

export type ResultatValidation = { valide: true } | { valide: false; raison: string };

/** Cancelled, used, expired, wrong code: the first that applies; an unreadable expiry counts as past. */
export function validerInvitation(inv: Invitation, codeSaisi: string, maintenantMs: number): ResultatValidation {
  if (inv.statut === 'annulee') return { valide: false, raison: TEXTES_INVITATION.annulee };
  if (inv.statut === 'consommee') return { valide: false, raison: TEXTES_INVITATION.consommee };
  const limite = Date.parse(inv.expire_le);
  if (!(maintenantMs <= limite)) return { valide: false, raison: TEXTES_INVITATION.expiree };
  if (inv.code !== codeSaisi.trim()) return { valide: false, raison: TEXTES_INVITATION.codeIncorrect };
  return { valide: true };
}

/** "HH:MM" of the instant in local time. */
export function heureLocale(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
}

/** The WhatsApp text of an invitation; asterisks are the messenger's bold markers. */
export function messageInvitation(nomApplication: string, inv: Invitation, nomWifi: string, nomProprietaire: string): string {
  return [
    "*MAVELO | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${inv.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${nomWifi.trim() || "le réseau Wi-Fi de l'équipe"}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    inv.lien_local,
    `Code d'invitation : *${inv.code}*`,
    `Valable jusqu'à *${heureLocale(inv.expire_le)}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${inv.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${nomProprietaire}.`,
  ].join('\n');
}

/** The new invitation at the head, the oldest beyond 30 dropped. */
export function ajouterInvitation(liste: readonly Invitation[], inv: Invitation): Invitation[] {
  return [inv, ...liste].slice(0, MAX_INVITATIONS);
}

/** The newest invitation with that code. */
export function trouverInvitation(liste: readonly Invitation[], code: string): Invitation | undefined {
  return liste.find((i) => i.code === code);
}

/** States only the owner's cancellation or a completed join gives; neither side undoes them. */
const STATUTS_DEFINITIFS: readonly string[] = ['annulee', 'consommee'];

/**
 * The owner's list once the server handed its own over, merged by code: an invitation the
 * server knows takes the server's state (it reserves, uses and expires them), unless this side
 * already ended it; one the server does not know yet (created here since the last copy was
 * handed over) stays. The owner's order, newest first, at most 30.
 */
export function fusionnerInvitations(locales: readonly Invitation[], duServeur: readonly Invitation[]): Invitation[] {
  const parCode = new Map(duServeur.map((i) => [i.code, i]));
  const fusionnees = locales.map((l) => {
    const s = parCode.get(l.code);
    if (!s) return l;
    return STATUTS_DEFINITIFS.includes(String(l.statut)) ? { ...s, statut: l.statut } : s;
  });
  const connues = new Set(locales.map((i) => i.code));
  return [...fusionnees, ...duServeur.filter((i) => !connues.has(i.code))].slice(0, MAX_INVITATIONS);
}

export function marquerConsommees(liste: readonly Invitation[], code: string): Invitation[] {
  return liste.map((i) => (i.code === code ? { ...i, statut: 'consommee' } : i));
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/**
 * A stored invitation read defensively: without a text code it is dropped; fields of the wrong
 * type take harmless defaults and fields written by other versions are kept as they are.
 */
export function invitationLue(v: unknown): Invitation | null {
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return null;
  const o = v as Record<string, unknown>;
  if (typeof o.code !== 'string') return null;
  return {
    ...o,
    code: o.code,
    collaborateur_id: texte(o.collaborateur_id),
    identifiant: texte(o.identifiant),
    nom_complet: texte(o.nom_complet),
    telephone_whatsapp: texte(o.telephone_whatsapp),
    lien_local: texte(o.lien_local),
    cree_le: texte(o.cree_le),
    expire_le: texte(o.expire_le),
    expire_le_ms: typeof o.expire_le_ms === 'number' ? o.expire_le_ms : Date.parse(texte(o.expire_le)),
    statut: texte(o.statut) || 'active',
  };
}

/** The stored list as the rules need it: an array, at most 30 readable entries. */
export function listeInvitationsLue(v: unknown): Invitation[] {
  if (!Array.isArray(v)) return [];
  const liste: Invitation[] = [];
  for (const e of v.slice(0, MAX_INVITATIONS)) {
    const inv = invitationLue(e);
    if (inv) liste.push(inv);
  }
  return liste;
}
