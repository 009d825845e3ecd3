// Requests of a collaborator's browser to the owner's device that served the page. Every
// request is bounded in time and in the size of the answer it reads.

export const DELAI_REQUETE_MS = 15_000;
/** The owner's whole data set comes in one answer; anything beyond this is refused. */
export const TAILLE_MAX_REPONSE = 64 * 1024 * 1024;

export type Corps = Record<string, unknown>;

export type Reponse =
  /** `etag`: the entity tag the server gave this answer, or empty. */
  | { genre: 'ok'; corps: Corps; etag?: string }
  /** 304: the copy named by the request's If-None-Match is still current. */
  | { genre: 'inchange' }
  /** No answer, a timeout, or an answer that could not be read. */
  | { genre: 'reseau' }
  /** Any answer other than success, with its status and JSON body (possibly empty). */
  | { genre: 'refus'; statut: number; corps: Corps };

export interface OptionsRequete {
  methode?: 'GET' | 'POST';
  corps?: unknown;
  token?: string;
  requete?: typeof fetch;
  delaiMs?: number;
  /** Sent as If-None-Match: the entity tag of the copy already held. */
  siDifferent?: string;
}

async function lireCorps(r: Response): Promise<Corps | null> {
  const longueur = Number(r.headers.get('content-length') ?? '0');
  if (longueur > TAILLE_MAX_REPONSE) return null;
  const texte = await r.text();
  if (texte.length > TAILLE_MAX_REPONSE) return null;
  if (texte.trim() === '') return {};
  const v: unknown = JSON.parse(texte);
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Corps) : null;
}

export async function requeteWifi(chemin: string, o: OptionsRequete = {}): Promise<Reponse> {
  const abandon = new AbortController();
  const minuterie = setTimeout(() => abandon.abort(), o.delaiMs ?? DELAI_REQUETE_MS);
  const entetes: Record<string, string> = { Accept: 'application/json' };
  if (o.corps !== undefined) entetes['Content-Type'] = 'application/json';
  if (o.token) entetes.Authorization = `Bearer ${o.token}`;
  if (o.siDifferent) entetes['If-None-Match'] = o.siDifferent;
  try {
    const r = await (o.requete ?? fetch)(chemin, {
      method: o.methode ?? (o.corps === undefined ? 'GET' : 'POST'),
      headers: entetes,
      body: o.corps === undefined ? undefined : JSON.stringify(o.corps),
      cache: 'no-store',
      signal: abandon.signal,
    });
    if (r.status === 304) return { genre: 'inchange' };
    let corps: Corps | null;
    try {
      corps = await lireCorps(r);
    } catch {
      corps = null;
    }
    if (r.ok) return corps ? { genre: 'ok', corps, etag: r.headers.get('etag') ?? '' } : { genre: 'reseau' };
    return { genre: 'refus', statut: r.status, corps: corps ?? {} };
  } catch {
    return { genre: 'reseau' };
  } finally {
    clearTimeout(minuterie);
  }
}

export const texteDe = (corps: Corps, cle: string): string => (typeof corps[cle] === 'string' ? corps[cle] : '');

/** The answer body when the server said ok, else null. */
export function corpsAccepte(r: Reponse): Corps | null {
  if (r.genre === 'ok' && r.corps.ok !== false) return r.corps;
  return null;
}

/** The server's `erreur`, if any. */
export function erreurDe(r: Reponse): string {
  return r.genre === 'reseau' || r.genre === 'inchange' ? '' : texteDe(r.corps, 'erreur');
}

export const API_WIFI = {
  rejoindre: '/api/wifi/rejoindre',
  sel: (identifiant: string) => `/api/wifi/salt?identifiant=${encodeURIComponent(identifiant)}`,
  connexion: '/api/wifi/login',
  deconnexion: '/api/wifi/logout',
  snapshot: '/api/wifi/snapshot',
  mutation: '/api/wifi/mutate',
} as const;
