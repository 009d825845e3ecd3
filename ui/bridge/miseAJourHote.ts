// The host side of updates: the manifest fetch, the download and hand-over of the
// installer, and the launch of an Android package, through whichever host runs the page.
import { hoteBureau, pluginAndroid, texteErreur } from './hote';
import {
  MSG_ECHEC_MAJ_ANDROID,
  MSG_ECHEC_MAJ_BUREAU,
  MSG_FENETRE_INSTALLATION_ANDROID,
  MSG_INSTALLATEUR_ANDROID,
  MSG_INSTALLATEUR_BUREAU,
  MSG_INSTALLATION_ANDROID_INDISPONIBLE,
  MSG_PERMISSION_ANDROID,
  MSG_SUPPORT_NATIF_INDISPONIBLE,
} from './messagesMiseAJour';

/** The desktop window's event carrying the download progress (bytes received, expected, percentage). */
export const EVENEMENT_PROGRES_MAJ = 'mavelo-update-progress';
/** The check parameter `platform` of the desktop host running the page, and the installer kind it names. */
export function plateformeBureau(): 'linux' | 'windows' {
  return hoteBureau()?.plateforme === 'windows' ? 'windows' : 'linux';
}

export interface ReponseManifesteHote {
  status: number;
  body: string;
}

export interface ProgresHote {
  pct: number;
  recusMo: number;
  attenduMo: number | null;
  /** Bytes received so far: what is shown when the size is not known. */
  octetsRecus: number;
}

export interface ResultatInstallationHote {
  ok: boolean;
  lancee: boolean;
  permissionRequise: boolean;
  chemin: string;
  message: string;
}

const objet = (v: unknown): Record<string, unknown> => {
  const o: unknown = typeof v === 'string' ? JSON.parse(v) : v;
  return o !== null && typeof o === 'object' && !Array.isArray(o) ? (o as Record<string, unknown>) : {};
};
const chaine = (v: unknown): string => (typeof v === 'string' ? v : '');
const nombre = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v) || 0);
export const enMo = (octets: number): number => Math.round((octets / 1_048_576) * 100) / 100;

/** A progress report from either host: percentage clamped to 0–100, megabytes with two decimals. */
export function lireProgres(detail: unknown): ProgresHote {
  const d = objet(detail);
  const total = nombre(d.totalBytes);
  const recu = nombre(d.receivedBytes);
  const pct = d.pct === null || d.pct === undefined ? (total > 0 ? (recu * 100) / total : 0) : nombre(d.pct);
  return {
    pct: Math.round(Math.min(100, Math.max(0, pct))),
    recusMo: enMo(recu),
    attenduMo: total > 0 ? enMo(total) : null,
    octetsRecus: Math.max(0, recu),
  };
}

/** Asks the native host for the manifest; null when there is no native host or it failed. */
export async function lireManifesteParHote(url: string): Promise<ReponseManifesteHote | null> {
  try {
    const android = pluginAndroid();
    let reponse: Record<string, unknown> | null = null;
    if (android?.getUpdateManifest) reponse = objet(await android.getUpdateManifest({ url }));
    else {
      const bureau = hoteBureau();
      if (bureau) reponse = objet(await bureau.invoke('verifier_manifeste_maj_http', { url }));
    }
    if (reponse === null) return null;
    return { status: nombre(reponse.status), body: chaine(reponse.body) };
  } catch {
    return null;
  }
}

export interface DemandeInstallation {
  url: string;
  nomFichier: string;
  empreinte: string;
  progres(p: ProgresHote): void;
}

async function installerParAndroid(d: DemandeInstallation): Promise<ResultatInstallationHote> {
  const android = pluginAndroid();
  if (!android?.downloadAndInstallUpdate) return echec(MSG_SUPPORT_NATIF_INDISPONIBLE);
  let ecoute: { remove(): unknown } | undefined;
  try {
    ecoute = await android.addListener?.('updateProgress', (e: unknown) => d.progres(lireProgres(e)));
    const r = objet(await android.downloadAndInstallUpdate({ url: d.url, filename: d.nomFichier, expectedSha256: d.empreinte }));
    const permissionRequise = r.permissionRequired === true;
    const message = chaine(r.message) || (permissionRequise ? MSG_PERMISSION_ANDROID : MSG_INSTALLATEUR_ANDROID);
    return { ok: r.ok === true, lancee: r.launched === true, permissionRequise, chemin: chaine(r.path), message };
  } catch (e) {
    return echec(MSG_ECHEC_MAJ_ANDROID + texteErreur(e));
  } finally {
    try {
      await ecoute?.remove();
    } catch {
      // the listener is gone with the download anyway
    }
  }
}

async function installerParBureau(d: DemandeInstallation): Promise<ResultatInstallationHote> {
  const bureau = hoteBureau();
  if (!bureau) return echec(MSG_SUPPORT_NATIF_INDISPONIBLE);
  const relais = (e: Event) => d.progres(lireProgres((e as CustomEvent).detail));
  globalThis.addEventListener?.(EVENEMENT_PROGRES_MAJ, relais);
  try {
    d.progres({ pct: 20, recusMo: 0, attenduMo: null, octetsRecus: 0 });
    const r = objet(
      await bureau.invoke('telecharger_et_lancer_maj_exe', { url: d.url, nomFichier: d.nomFichier, sha256Attendu: d.empreinte }),
    );
    d.progres({ pct: 100, recusMo: 0, attenduMo: null, octetsRecus: 0 });
    const ok = r.ok === true;
    return { ok, lancee: ok, permissionRequise: false, chemin: chaine(r.path), message: chaine(r.message) || MSG_INSTALLATEUR_BUREAU };
  } catch (e) {
    return echec(MSG_ECHEC_MAJ_BUREAU + texteErreur(e));
  } finally {
    globalThis.removeEventListener?.(EVENEMENT_PROGRES_MAJ, relais);
  }
}

function echec(message: string): ResultatInstallationHote {
  return { ok: false, lancee: false, permissionRequise: false, chemin: '', message };
}

/** Android first, then the desktop window; a plain browser has no native support. */
export function telechargerEtInstallerParHote(d: DemandeInstallation): Promise<ResultatInstallationHote> {
  if (pluginAndroid()) return installerParAndroid(d);
  return installerParBureau(d);
}

/** After the user allowed installs from this source: opens the downloaded package. */
export async function lancerPaquetAndroid(
  chemin: string,
  empreinte: string,
): Promise<{ ok: boolean; permissionRequise: boolean; message: string }> {
  const android = pluginAndroid();
  if (!android?.installVerifiedApk) return { ok: false, permissionRequise: false, message: MSG_INSTALLATION_ANDROID_INDISPONIBLE };
  try {
    const r = objet(await android.installVerifiedApk({ path: chemin, expectedSha256: empreinte }));
    return {
      ok: r.ok === true,
      permissionRequise: r.permissionRequired === true,
      message: chaine(r.message) || MSG_FENETRE_INSTALLATION_ANDROID,
    };
  } catch (e) {
    return { ok: false, permissionRequise: false, message: texteErreur(e) };
  }
}
