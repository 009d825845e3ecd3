// Joining the team from a collaborator's browser: the invitation code, then the sign-in with
// the PIN and password hashed here under the server's salt (the plain texts never leave the
// browser), personalising both at the first access.
import type { Compte } from '../security/compte';
import { API_WIFI, corpsAccepte, erreurDe, requeteWifi, texteDe } from './clientWifi';
import { compteDistant } from './sessionCollaborateur';
import { TEXTES_REJOINDRE as T } from './textesCollaborateur';

const SIX_CHIFFRES = /^\d{6}$/;
export const LONGUEUR_MIN_NOUVEAU_MDP = 6;

/** What the form knows about the account before signing in. */
export interface ContexteConnexion {
  identifiant: string;
  nom: string;
  /** The account's salt as the server gave it; empty until asked. */
  sel: string;
  aMotDePasse: boolean;
  premierAcces: boolean;
  /** The validated invitation code, or empty. */
  codeInvite: string;
}

export const contexteDirect = (identifiant = ''): ContexteConnexion => ({
  identifiant,
  nom: '',
  sel: '',
  aMotDePasse: true,
  premierAcces: false,
  codeInvite: '',
});

export interface SaisieConnexion {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMdp: string;
  confirmationMdp: string;
  nouveauPin: string;
  confirmationPin: string;
}

export interface Outils {
  requete: typeof fetch;
  hacher(secret: string, selHex: string): Promise<string>;
  nouveauSel(): string;
  deviceLabel: string;
  /** Tells the screen which key derivation runs (n of total). */
  surCalcul?(n: number, total: number): void;
}

/** Digits only, six at most. */
export const chiffres6 = (v: string): string => v.replace(/\D/g, '').slice(0, 6);

export type IssueCode = { ok: true; contexte: ContexteConnexion; message: string } | { ok: false; message: string };

export async function validerCodeInvitation(code: string, o: Pick<Outils, 'requete' | 'deviceLabel'>): Promise<IssueCode> {
  const propre = code.trim();
  if (!SIX_CHIFFRES.test(propre)) return { ok: false, message: T.codeInvalide };
  const r = await requeteWifi(API_WIFI.rejoindre, { corps: { code: propre, device_label: o.deviceLabel }, requete: o.requete });
  if (r.genre === 'reseau') return { ok: false, message: T.injoignable };
  const c = corpsAccepte(r);
  if (!c || texteDe(c, 'identifiant') === '' || texteDe(c, 'sel_hex') === '') return { ok: false, message: erreurDe(r) || T.codeRefuse };
  const identifiant = texteDe(c, 'identifiant');
  const nom = texteDe(c, 'nom_complet') || identifiant;
  const premierAcces = c.premier_acces === true;
  return {
    ok: true,
    contexte: { identifiant, nom, sel: texteDe(c, 'sel_hex'), aMotDePasse: c.a_mot_de_passe === true, premierAcces, codeInvite: propre },
    message: premierAcces ? T.invitationPremierAcces(nom) : T.invitationValidee(nom),
  };
}

/** The first failing check on the typed values once the salt and flags are known, or null. */
export function verifierSaisie(s: SaisieConnexion, ctx: ContexteConnexion): string | null {
  if (ctx.aMotDePasse && s.motDePasse === '') return T.motDePasseVide;
  if (!ctx.premierAcces) return null;
  if (s.nouveauMdp.length < LONGUEUR_MIN_NOUVEAU_MDP) return T.nouveauMdpCourt;
  if (s.confirmationMdp !== s.nouveauMdp) return T.confirmationMdp;
  if (ctx.aMotDePasse && s.nouveauMdp === s.motDePasse) return T.mdpIdentique;
  if (!SIX_CHIFFRES.test(s.nouveauPin)) return T.nouveauPinInvalide;
  if (s.confirmationPin !== s.nouveauPin) return T.confirmationPin;
  if (s.nouveauPin === s.pin) return T.pinIdentique;
  return null;
}

export type IssueConnexion =
  | { ok: true; token: string; compte: Compte; structure: unknown }
  /** `contexte` is given when the salt request taught the form something (first access). */
  | { ok: false; message: string; contexte?: ContexteConnexion };

export async function seConnecter(s: SaisieConnexion, depart: ContexteConnexion, o: Outils): Promise<IssueConnexion> {
  const identifiant = s.identifiant.trim().toLowerCase();
  if (identifiant === '') return { ok: false, message: T.identifiantVide };
  if (!SIX_CHIFFRES.test(s.pin)) return { ok: false, message: T.pinInvalide };
  let ctx = depart;
  if (ctx.sel === '') {
    const r = await requeteWifi(API_WIFI.sel(identifiant), { requete: o.requete });
    if (r.genre === 'reseau') return { ok: false, message: T.erreurCommunication };
    const c = corpsAccepte(r);
    if (!c || texteDe(c, 'sel_hex') === '') return { ok: false, message: erreurDe(r) || T.compteIntrouvable };
    ctx = {
      ...ctx,
      identifiant,
      sel: texteDe(c, 'sel_hex'),
      aMotDePasse: c.a_mot_de_passe === true,
      premierAcces: c.premier_acces === true,
    };
    if (ctx.premierAcces && (s.nouveauMdp === '' || s.nouveauPin === '')) {
      return { ok: false, message: T.premierAccesDetecte, contexte: ctx };
    }
  }
  const refus = verifierSaisie(s, ctx);
  if (refus) return { ok: false, message: refus, contexte: ctx };

  const travaux: (() => Promise<string>)[] = [() => o.hacher(s.pin, ctx.sel)];
  if (ctx.aMotDePasse) travaux.push(() => o.hacher(s.motDePasse, ctx.sel));
  const nouveauSel = ctx.premierAcces ? o.nouveauSel() : '';
  if (ctx.premierAcces) {
    travaux.push(() => o.hacher(s.nouveauPin, nouveauSel));
    if (s.nouveauMdp.length >= LONGUEUR_MIN_NOUVEAU_MDP) travaux.push(() => o.hacher(s.nouveauMdp, nouveauSel));
  }
  // The derivations run side by side (each in its own worker on a phone's cores); the line
  // names the one under way as they finish.
  let finis = 0;
  o.surCalcul?.(1, travaux.length);
  const hashes = await Promise.all(
    travaux.map(async (travail) => {
      const hash = await travail();
      finis += 1;
      if (finis < travaux.length) o.surCalcul?.(finis + 1, travaux.length);
      return hash;
    }),
  );
  const [pinHash, ...suite] = hashes;
  const mdpHash = ctx.aMotDePasse ? (suite.shift() ?? '') : '';
  const [nouveauPinHash = '', nouveauMdpHash = ''] = suite;
  const r = await requeteWifi(API_WIFI.connexion, {
    corps: {
      identifiant,
      pin_hash_hex: pinHash,
      mot_de_passe_hash_hex: mdpHash,
      code_invite: ctx.codeInvite,
      nouveau_sel_hex: nouveauSel,
      nouveau_pin_hash_hex: nouveauPinHash,
      nouveau_mdp_hash_hex: nouveauMdpHash,
      device_label: o.deviceLabel,
    },
    requete: o.requete,
  });
  if (r.genre === 'reseau') return { ok: false, message: T.erreurCommunication, contexte: ctx };
  const c = corpsAccepte(r);
  const compte = c ? compteDistant(c.compte) : null;
  const token = c ? texteDe(c, 'token') : '';
  if (!c || !token || !compte) {
    if (ctx.premierAcces && r.genre === 'refus' && r.statut === 401) {
      const apres = await premierAccesDejaFait(identifiant, ctx, o);
      if (apres) {
        // An earlier press stored the personal codes but its answer never came back: the
        // account now expects them, under its new salt.
        return seConnecter({ ...s, motDePasse: s.nouveauMdp, pin: s.nouveauPin, nouveauMdp: '', nouveauPin: '' }, apres, o);
      }
    }
    return { ok: false, message: erreurDe(r) || T.connexionRefusee, contexte: ctx };
  }
  return { ok: true, token, compte, structure: c.structure };
}

/**
 * The account's context when its first access went through since `ctx` was read (its salt
 * changed and it no longer asks for personalisation), else null.
 */
async function premierAccesDejaFait(identifiant: string, ctx: ContexteConnexion, o: Outils): Promise<ContexteConnexion | null> {
  const r = await requeteWifi(API_WIFI.sel(identifiant), { requete: o.requete });
  const c = corpsAccepte(r);
  if (!c || c.premier_acces === true || texteDe(c, 'sel_hex') === '' || texteDe(c, 'sel_hex') === ctx.sel) return null;
  return { ...ctx, sel: texteDe(c, 'sel_hex'), aMotDePasse: c.a_mot_de_passe === true, premierAcces: false };
}
