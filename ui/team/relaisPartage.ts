// What the team, settings and module screens tell the owner's Wi-Fi sharing. Sharing
// plugs its implementation in when it starts; while sharing is off every call does nothing.
import { etatPartageParDefaut, type EtatPartageWifi } from '../bridge/serveurWifi';

export interface RelaisPartage {
  /** Rebuilds the snapshot and hands it to the LAN server, without pulling. */
  pousserSnapshot(): Promise<void>;
  /** One pull cycle (pull, apply, push); skipped when one is already running. */
  lancerCycle(): Promise<void>;
  /** After the cycle running now, one more: the server's account changes are then stored here. */
  prendreComptesDuServeur?(): Promise<void>;
}

/** How long a PIN check waits for the server's account changes before going on without them. */
export const ATTENTE_COMPTES_MS = 3000;

let relais: RelaisPartage | null = null;
let etat: EtatPartageWifi = etatPartageParDefaut();
const abonnes = new Set<() => void>();

/** Sharing plugs in (or, with null, out). */
export function brancherRelaisPartage(r: RelaisPartage | null): void {
  relais = r;
}

function sansEchec(action: (() => Promise<void>) | undefined): void {
  if (!action) return;
  action().catch(() => undefined);
}

/** After a collaborator is created or a new invitation is made: push the snapshot. */
export function apresCreationOuInvitation(): void {
  sansEchec(relais ? () => relais!.pousserSnapshot() : undefined);
}

/** After an account is revoked or restored: push and pull, so the server closes its sessions. */
export function apresRevocation(): void {
  sansEchec(relais ? () => relais!.lancerCycle() : undefined);
}

/**
 * Before a PIN is checked on this device: while sharing runs, a collaborator may have just chosen
 * a personal PIN on the server (first access) that the next pull has not yet stored here. The
 * check waits, at most `ATTENTE_COMPTES_MS`, for a pull that brings it in. Never rejects.
 */
export async function prendreComptesDuServeur(): Promise<void> {
  const action = relais?.prendreComptesDuServeur;
  if (!action || !etat.actif) return;
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const delai = new Promise<void>((ok) => (minuterie = setTimeout(ok, ATTENTE_COMPTES_MS)));
  try {
    await Promise.race([action().catch(() => undefined), delai]);
  } finally {
    clearTimeout(minuterie);
  }
}

/** After the identity or document preferences are saved. */
export function apresEnregistrementParametres(): void {
  sansEchec(relais ? () => relais!.lancerCycle() : undefined);
}

/** After a record change on a module screen. */
export function apresModificationFiche(): void {
  sansEchec(relais ? () => relais!.lancerCycle() : undefined);
}

const abonnesEquipe = new Set<() => void>();

/** The accounts or invitations changed from outside the team screen (a pull took them from the server). */
export function signalerEquipeModifiee(): void {
  for (const f of [...abonnesEquipe]) f();
}

export function abonnerEquipeModifiee(f: () => void): () => void {
  abonnesEquipe.add(f);
  return () => {
    abonnesEquipe.delete(f);
  };
}

/** The sharing state as last read or returned by the host (default: inactive). */
export function etatPartage(): EtatPartageWifi {
  return etat;
}

export function definirEtatPartage(nouveau: EtatPartageWifi): void {
  etat = nouveau;
  for (const f of [...abonnes]) f();
}

export function abonnerEtatPartage(f: () => void): () => void {
  abonnes.add(f);
  return () => {
    abonnes.delete(f);
  };
}

/**
 * The address invitations point to: the server's while sharing is active and known, else
 * none (the page's own address cannot be opened by a phone).
 */
export function adresseBaseInvitations(): string {
  return etat.actif && etat.url_base ? etat.url_base.replace(/\/+$/, '') : '';
}
