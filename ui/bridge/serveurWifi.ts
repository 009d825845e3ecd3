// The LAN sharing server's operations, through whichever host runs it. Unlike the file
// operations, failures (other than the status read) reach the caller, which shows them.
import { hoteBureau, pluginAndroid, type MaveloNative, type ReponseJsonAndroid } from './hote';

export const PORT_WIFI_PAR_DEFAUT = 47820;

export interface EtatPartageWifi {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: unknown[];
  revision: number;
  [autre: string]: unknown;
}

export interface ReponsePublication {
  ok: boolean;
  revision: number;
  [autre: string]: unknown;
}

export interface ResultatTirage {
  mutations: unknown[];
  sessions: unknown[];
  revision: number;
  /** The mark to confirm once all of it is stored; absent from a host that forgets at the pull. */
  lot?: number;
  [autre: string]: unknown;
}

export interface ReponseSimple {
  ok: boolean;
  [autre: string]: unknown;
}

export function etatPartageParDefaut(): EtatPartageWifi {
  return {
    actif: false,
    ip: '127.0.0.1',
    port: PORT_WIFI_PAR_DEFAUT,
    url_base: '',
    sessions: [],
    revision: 0,
  };
}

/** A host answer: JSON text (desktop commands, Android `json`), or already an object. */
function lireJson(valeur: unknown): Record<string, unknown> {
  const objet: unknown = typeof valeur === 'string' ? JSON.parse(valeur) : valeur;
  if (objet === null || typeof objet !== 'object' || Array.isArray(objet)) {
    throw new Error('Réponse du serveur Wi-Fi illisible.');
  }
  return objet as Record<string, unknown>;
}

function etatDepuis(valeur: unknown): EtatPartageWifi {
  return { ...etatPartageParDefaut(), ...lireJson(valeur) } as EtatPartageWifi;
}

function reponseSimple(valeur: unknown): ReponseSimple {
  return valeur !== null && typeof valeur === 'object' && !Array.isArray(valeur)
    ? ({ ok: true, ...valeur } as ReponseSimple)
    : { ok: true };
}

function origineDeLaPage(): string {
  const origine = (globalThis as { location?: { origin?: unknown } }).location?.origin;
  return typeof origine === 'string' ? origine : '';
}

type MethodeJson = (android: MaveloNative) => Promise<ReponseJsonAndroid> | undefined;

async function jsonAndroid(android: MaveloNative, appel: MethodeJson): Promise<unknown> {
  const reponse = await appel(android);
  return reponse?.json;
}

export async function demarrerServeurWifi(port: number, snapshotJson: string): Promise<EtatPartageWifi> {
  const android = pluginAndroid();
  if (android?.startWifiServer) {
    return etatDepuis(await jsonAndroid(android, (a) => a.startWifiServer?.({ port, snapshotJson })));
  }
  const bureau = hoteBureau();
  if (bureau) return etatDepuis(await bureau.invoke('demarrer_serveur_wifi', { port, snapshotJson }));
  return { ...etatPartageParDefaut(), url_base: origineDeLaPage() };
}

export async function arreterServeurWifi(): Promise<ReponseSimple> {
  const android = pluginAndroid();
  if (android?.stopWifiServer) return reponseSimple(await android.stopWifiServer());
  const bureau = hoteBureau();
  if (bureau) await bureau.invoke('arreter_serveur_wifi', {});
  return { ok: true };
}

/** Never fails: the default status stands in for any host failure. */
export async function etatServeurWifi(): Promise<EtatPartageWifi> {
  try {
    const android = pluginAndroid();
    if (android?.wifiServerStatus) {
      return etatDepuis(await jsonAndroid(android, (a) => a.wifiServerStatus?.()));
    }
    const bureau = hoteBureau();
    if (bureau) return etatDepuis(await bureau.invoke('etat_serveur_wifi', {}));
  } catch {
    // Fall through to the default status.
  }
  return etatPartageParDefaut();
}

export async function publierSnapshotWifi(snapshotJson: string): Promise<ReponsePublication> {
  const android = pluginAndroid();
  if (android?.updateWifiSnapshot) {
    return lireJson(await jsonAndroid(android, (a) => a.updateWifiSnapshot?.({ snapshotJson }))) as ReponsePublication;
  }
  const bureau = hoteBureau();
  if (bureau) {
    return lireJson(await bureau.invoke('maj_snapshot_wifi', { snapshotJson })) as ReponsePublication;
  }
  return { ok: false, revision: 0 };
}

export async function tirerMutationsWifi(): Promise<ResultatTirage> {
  const android = pluginAndroid();
  if (android?.pullWifiMutations) {
    return lireJson(await jsonAndroid(android, (a) => a.pullWifiMutations?.())) as ResultatTirage;
  }
  const bureau = hoteBureau();
  if (bureau) return lireJson(await bureau.invoke('tirer_mutations_wifi', {})) as ResultatTirage;
  return { mutations: [], sessions: [], revision: 0 };
}

/** The pull marked `lot` is stored: the desktop host then forgets what it handed over. */
export async function confirmerMutationsWifi(lot: number): Promise<ReponseSimple> {
  const bureau = pluginAndroid() ? null : hoteBureau();
  if (bureau) return reponseSimple(lireJson(await bureau.invoke('confirmer_mutations_wifi', { lot })));
  return { ok: true };
}

export async function revoquerSessionWifi(token: string): Promise<ReponseSimple> {
  const android = pluginAndroid();
  if (android?.revokeWifiSession) return reponseSimple(await android.revokeWifiSession({ token }));
  const bureau = hoteBureau();
  if (bureau) await bureau.invoke('revoquer_session_wifi', { token });
  return { ok: true };
}
