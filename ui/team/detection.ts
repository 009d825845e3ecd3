// Start-up decision: is this page the owner's device or a collaborator's browser
// attached to the owner's device over the local network?

export const META_HOTE_WIFI = 'mavelo-wifi-host';
export const CHEMIN_REJOINDRE = '/rejoindre-equipe';
const DELAI_INFO_MS = 4000;

export interface EntreesDetection {
  /** The `invite` parameter of the page address, trimmed. */
  invite: string;
  /** The page path contains "/rejoindre-equipe". */
  cheminRejoindre: boolean;
  /** The page carries the meta element the owner's Wi-Fi server injects. */
  metaHote: boolean;
  /** Running inside the desktop host or the Android host. */
  hoteNatif: boolean;
}

/** What the owner's server said about itself, kept for the join screen. */
export interface InfoHoteWifi {
  app_nom?: string;
  app_version?: string;
  structure_nom?: string;
  revision?: number;
}

export interface ResultatDetection {
  collaborateur: boolean;
  invite: string;
  info?: InfoHoteWifi;
}

/** The answer of GET /api/wifi/info as the rules need it; `null` for a network error. */
export interface ReponseInfo {
  ok: boolean;
  typeContenu: string;
  corps: unknown;
}

export function lireEntreesDetection(
  adresse: { search: string; pathname: string },
  doc: Pick<Document, 'querySelector'>,
  hoteNatif: boolean,
): EntreesDetection {
  let invite = '';
  try {
    invite = (new URLSearchParams(adresse.search).get('invite') ?? '').trim();
  } catch {
    invite = '';
  }
  return {
    invite,
    cheminRejoindre: adresse.pathname.includes(CHEMIN_REJOINDRE),
    metaHote: doc.querySelector(`meta[name="${META_HOTE_WIFI}"]`) !== null,
    hoteNatif,
  };
}

/** Whether the info request is needed at all. */
export function doitInterrogerHote(e: EntreesDetection): boolean {
  const demandeExplicite = e.cheminRejoindre || e.invite !== '';
  if (e.hoteNatif && !demandeExplicite) return false;
  if (!e.metaHote && !demandeExplicite) return false;
  return true;
}

/** The decision once the info answer is known (`null`: network error or no answer). */
export function deciderDepuisInfo(e: EntreesDetection, reponse: ReponseInfo | null): ResultatDetection {
  const demandeExplicite = e.cheminRejoindre || e.invite !== '';
  const parDefaut: ResultatDetection = { collaborateur: demandeExplicite, invite: e.invite };
  if (!reponse || !reponse.ok) return parDefaut;
  if (!reponse.typeContenu.toLowerCase().includes('application/json')) {
    return { collaborateur: false, invite: e.invite };
  }
  const corps = reponse.corps;
  if (corps && typeof corps === 'object' && (corps as { mode_principal?: unknown }).mode_principal === true) {
    const c = corps as Record<string, unknown>;
    const texte = (v: unknown) => (typeof v === 'string' ? v : undefined);
    const info: InfoHoteWifi = {
      app_nom: texte(c.app_nom),
      app_version: texte(c.app_version),
      structure_nom: texte(c.structure_nom),
      revision: typeof c.revision === 'number' ? c.revision : undefined,
    };
    return { collaborateur: true, invite: e.invite, info };
  }
  return parDefaut;
}

export async function lireInfoHote(requete: typeof fetch = fetch, delaiMs = DELAI_INFO_MS): Promise<ReponseInfo | null> {
  const abandon = new AbortController();
  const minuterie = setTimeout(() => abandon.abort(), delaiMs);
  try {
    const r = await requete('/api/wifi/info', {
      headers: { Accept: 'application/json' },
      cache: 'no-store',
      signal: abandon.signal,
    });
    const typeContenu = r.headers.get('content-type') ?? '';
    let corps: unknown = null;
    if (r.ok && typeContenu.toLowerCase().includes('application/json')) {
      try {
        corps = await r.json();
      } catch {
        corps = null;
      }
    }
    return { ok: r.ok, typeContenu, corps };
  } catch {
    return null;
  } finally {
    clearTimeout(minuterie);
  }
}

/** The whole start-up detection; never throws and never waits more than a few seconds. */
export async function detecterModeCollaborateur(e: EntreesDetection, requete: typeof fetch = fetch): Promise<ResultatDetection> {
  if (!doitInterrogerHote(e)) return { collaborateur: false, invite: e.invite };
  return deciderDepuisInfo(e, await lireInfoHote(requete));
}
