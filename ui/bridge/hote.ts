// Which host the page runs in, asked afresh at each call, and how to reach it.
//
// Desktop: the window injects `window.__MAVELO_HOST__` whose `invoke(command, args)`
// answers with the command's result or rejects with its failure text.
// Android: the app's hybrid runtime is `window.__MAVELO_RUNTIME__`; it reports whether
// the page runs on a native platform and carries the `MaveloNative` plugin among its
// plugins. Each plugin method takes one object and answers with a promise.
// Browser: neither is there.

export type TypeHote = 'android' | 'windows' | 'web';

export type Arguments = Record<string, unknown>;

export interface HoteBureau {
  invoke(commande: string, args?: Arguments): Promise<unknown>;
  /** Manifest keys a test host accepts besides the built-in ones (frozen by the host; never set by the application). */
  readonly clesMiseAJourSupplementaires?: readonly unknown[];
  /** The system the host was built for ("linux", "windows"). */
  readonly plateforme?: unknown;
}

/** A page rendered by the Android host. */
export interface PageRendueAndroid {
  dataUrl?: unknown;
}

/** Reply of the Android methods that answer with JSON text. */
export interface ReponseJsonAndroid {
  json?: unknown;
}

/** The Android host's plugin, as far as the page relies on it. Every method may be absent. */
export interface MaveloNative {
  saveFile?(o: {
    filename: string;
    mimeType: string;
    base64: string;
    folder: string;
    openAfter: boolean;
  }): Promise<{ path?: unknown } | undefined>;
  printPdf?(o: { filename: string; base64: string; jobName: string; orientation: Orientation }): Promise<unknown>;
  shareFile?(o: { filename: string; mimeType: string; base64: string; title: string; folder: string }): Promise<unknown>;
  openWhatsApp?(o: { url: string }): Promise<unknown>;
  renderPdfPages?(o: { base64: string; maxWidth: number }): Promise<{ pages?: PageRendueAndroid[] } | undefined>;
  startWifiServer?(o: { port: number; snapshotJson: string }): Promise<ReponseJsonAndroid>;
  stopWifiServer?(): Promise<unknown>;
  wifiServerStatus?(): Promise<ReponseJsonAndroid>;
  updateWifiSnapshot?(o: { snapshotJson: string }): Promise<ReponseJsonAndroid>;
  pullWifiMutations?(): Promise<ReponseJsonAndroid>;
  revokeWifiSession?(o: { token: string }): Promise<unknown>;
  getUpdateManifest?(o: { url: string }): Promise<unknown>;
  downloadAndInstallUpdate?(o: { url: string; filename: string; expectedSha256: string }): Promise<unknown>;
  installVerifiedApk?(o: { path: string; expectedSha256: string }): Promise<unknown>;
  /** Host events (`updateProgress`); the handle stops listening. */
  addListener?(evenement: string, ecouteur: (donnees: unknown) => void): Promise<{ remove(): unknown }>;
}

export type Orientation = 'portrait' | 'landscape';

export interface RuntimeHybride {
  isNativePlatform?(): boolean;
  plugins?: { MaveloNative?: MaveloNative };
}

interface GlobalHotes {
  __MAVELO_HOST__?: Partial<HoteBureau>;
  __MAVELO_RUNTIME__?: RuntimeHybride;
}

const globales = (): GlobalHotes => globalThis as unknown as GlobalHotes;

/** The desktop host, when the page can reach its invoke function. */
export function hoteBureau(): HoteBureau | null {
  const hote = globales().__MAVELO_HOST__;
  if (hote === null || typeof hote !== 'object' || typeof hote.invoke !== 'function') return null;
  return hote as HoteBureau;
}

/** The Android host's plugin, when the page runs natively inside the Android app. */
export function pluginAndroid(): MaveloNative | null {
  const runtime = globales().__MAVELO_RUNTIME__;
  if (runtime === null || typeof runtime !== 'object') return null;
  try {
    if (typeof runtime.isNativePlatform !== 'function' || runtime.isNativePlatform() !== true) {
      return null;
    }
  } catch {
    return null;
  }
  const plugin = runtime.plugins?.MaveloNative;
  return plugin !== null && typeof plugin === 'object' ? plugin : null;
}

/** Android is asked first. */
export function typeHote(): TypeHote {
  if (pluginAndroid() !== null) return 'android';
  if (hoteBureau() !== null) return 'windows';
  return 'web';
}

export function estHoteNatif(): boolean {
  return typeHote() !== 'web';
}

/** The text of a failure, whatever the host rejected with. */
export function texteErreur(erreur: unknown): string {
  if (typeof erreur === 'string') return erreur;
  if (erreur instanceof Error) return erreur.message;
  if (erreur !== null && typeof erreur === 'object') {
    const message = (erreur as { message?: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return String(erreur);
}
