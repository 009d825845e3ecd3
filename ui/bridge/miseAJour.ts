// Checking for an update and installing it: the manifest is fetched from the publisher's
// site (native host first, the page itself otherwise), verified against the built-in
// keys, and the installer is downloaded and checked before anything is handed over.
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex } from '@noble/hashes/utils.js';
import { ecrireCopiePreventive } from '../core/copiePreventive';
import { CLES_MISE_A_JOUR, SITE_EDITEUR_HOTE, VERSION_APPLICATION } from '../core/identity';
import { ajouterEntreeJournal } from '../core/journal';
import { empreinteNormalisee, slugApplication, verifierManifeste, versionAnnoncee, type Manifeste } from '../core/miseAJourManifeste';
import { noterVerificationReussie } from '../core/miseAJourRappel';
import { decimalesFrancaises } from '../core/nombres';
import { comparerVersions } from '../core/versions';
import { octetsVersBase64 } from './base64';
import { enregistrerFichier } from './fichiers';
import { hoteBureau, pluginAndroid } from './hote';
import { enMo, lireManifesteParHote, plateformeBureau, telechargerEtInstallerParHote, type ProgresHote } from './miseAJourHote';
import {
  MSG_COUPE,
  MSG_ENDOMMAGE,
  MSG_ETAPE_CONTROLE,
  MSG_ETAPE_COPIE,
  MSG_ETAPE_PRETE,
  MSG_ETAPE_TELECHARGEMENT,
  MSG_HORS_LIGNE,
  MSG_REFUS_SECURITE,
  MSG_SIGNATURE_MANIFESTE_INVALIDE,
  msgAJour,
  msgDejaDerniere,
  msgDisponible,
  msgEtapeEnCours,
  msgFichierVerifie,
  msgInterrompu,
} from './messagesMiseAJour';

export const CHEMINS_MANIFESTE = ['/wp-json/mavelo/v2/update/manifest', '/index.php?rest_route=/mavelo/v2/update/manifest'] as const;
const DELAI_MANIFESTE_MS = 12_000;
const TAILLE_MAX_MANIFESTE = 1024 * 1024;
/** The same ceiling as the desktop host's download. */
const TAILLE_MAX_PAQUET = 512 * 1024 * 1024;

export const ACTION_INSTALLATION = 'INSTALLATION_MAJ_VERIFIEE';
export const ACTION_TELECHARGEMENT = 'TELECHARGEMENT_MAJ_VERIFIEE';

export interface ResultatVerificationMaj {
  ok: boolean;
  miseAJourDisponible: boolean;
  versionActuelle: string;
  derniereVersion: string;
  manifeste?: Manifeste;
  message: string;
}

export interface ProgresInstallation extends ProgresHote {
  etape: string;
}

export interface ResultatInstallationMaj {
  ok: boolean;
  permissionRequise: boolean;
  cheminLocal: string;
  message: string;
}

/** The built-in manifest keys, and those the desktop host adds in its test runs. */
export function clesVerification(): string[] {
  const supplementaires = hoteBureau()?.clesMiseAJourSupplementaires;
  const extra = Array.isArray(supplementaires) ? supplementaires.filter((c): c is string => typeof c === 'string') : [];
  return [...CLES_MISE_A_JOUR, ...extra];
}

/** The check parameter `platform`: this desktop build's, else "android". */
export function plateformeVerification(): string {
  return !pluginAndroid() && hoteBureau() ? plateformeBureau() : 'android';
}

/** Both manifest endpoints on the site's "www" form, with the check parameters. */
export function adressesVerification(plateforme: string = plateformeVerification()): string[] {
  const params = [
    ['app', slugApplication()],
    ['current', VERSION_APPLICATION],
    ['platform', plateforme],
  ]
    .map(([k, v]) => `${k}=${encodeURIComponent(v)}`)
    .join('&');
  return CHEMINS_MANIFESTE.map((c) => `https://www.${SITE_EDITEUR_HOTE}${c}${c.includes('?') ? '&' : '?'}${params}`);
}

async function lireParLaPage(url: string): Promise<{ status: number; body: string } | null> {
  const arret = new AbortController();
  const minuteur = setTimeout(() => arret.abort(), DELAI_MANIFESTE_MS);
  try {
    const r = await fetch(url, { headers: { Accept: 'application/json' }, signal: arret.signal });
    const body = await r.text();
    return { status: r.status, body: body.length > TAILLE_MAX_MANIFESTE ? '' : body };
  } catch {
    return null;
  } finally {
    clearTimeout(minuteur);
  }
}

function lireManifeste(body: string): Manifeste | null {
  if (body.trim() === '') return null;
  try {
    const m: unknown = JSON.parse(body);
    return m !== null && typeof m === 'object' && !Array.isArray(m) ? (m as Manifeste) : null;
  } catch {
    return null;
  }
}

export async function verifierMiseAJour(cles: readonly string[] = clesVerification()): Promise<ResultatVerificationMaj> {
  const versionActuelle = VERSION_APPLICATION;
  const base = { versionActuelle, derniereVersion: versionActuelle, miseAJourDisponible: false };
  for (const url of adressesVerification()) {
    const hote = await lireManifesteParHote(url);
    // No status from the host (no native host, or no answer): the page asks by itself.
    const reponse = hote !== null && hote.status > 0 ? hote : await lireParLaPage(url);
    if (!reponse || reponse.status < 200 || reponse.status > 299) continue;
    const manifeste = lireManifeste(reponse.body);
    if (!manifeste) continue;
    noterVerificationReussie();
    const derniere = versionAnnoncee(manifeste);
    if (manifeste.ok !== true || derniere === '') {
      const message =
        typeof manifeste.message === 'string' && manifeste.message !== '' ? manifeste.message : msgDejaDerniere(versionActuelle);
      return { ...base, ok: true, manifeste, message };
    }
    if (comparerVersions(derniere, versionActuelle) <= 0) {
      return { ...base, ok: true, derniereVersion: derniere, manifeste, message: msgAJour(versionActuelle) };
    }
    const verification = verifierManifeste(manifeste, cles);
    if (!verification.valide) {
      return { ...base, ok: false, derniereVersion: derniere, manifeste, message: verification.raison || MSG_REFUS_SECURITE };
    }
    return { ...base, ok: true, miseAJourDisponible: true, derniereVersion: derniere, manifeste, message: msgDisponible(derniere) };
  }
  return { ...base, ok: false, message: MSG_HORS_LIGNE };
}

/** "exe" for Windows, "deb" for Linux, "apk" for anything else. */
export function extensionPaquet(m: Manifeste): string {
  if (m.platform === 'windows') return 'exe';
  if (m.platform === 'linux') return 'deb';
  return 'apk';
}

export function nomFichierMiseAJour(m: Manifeste): string {
  if (typeof m.filename === 'string' && m.filename.trim() !== '') return m.filename;
  return `MAVELO_${slugApplication()}_v${versionAnnoncee(m)}.${extensionPaquet(m)}`;
}

async function telechargerDansLaPage(
  m: Manifeste,
  empreinte: string,
  progres: (p: ProgresInstallation) => void,
  utilisateur: string,
): Promise<ResultatInstallationMaj> {
  const version = versionAnnoncee(m);
  const echec = (message: string): ResultatInstallationMaj => ({ ok: false, permissionRequise: false, cheminLocal: '', message });
  try {
    const r = await fetch(String(m.download_url ?? ''));
    if (!r.ok || !r.body) return echec(msgInterrompu(r.status));
    const annonce = Number(r.headers.get('content-length'));
    const attendu = annonce > 0 ? annonce : typeof m.size_bytes === 'number' && m.size_bytes > 0 ? m.size_bytes : 0;
    const morceaux: Uint8Array[] = [];
    let recu = 0;
    const lecteur = r.body.getReader();
    for (;;) {
      const { done, value } = await lecteur.read();
      if (done) break;
      recu += value.length;
      if (recu > TAILLE_MAX_PAQUET) {
        await lecteur.cancel();
        return echec(MSG_COUPE);
      }
      morceaux.push(value);
      const pct = attendu > 0 ? Math.min(96, Math.round((recu * 100) / attendu)) : 60;
      const recusMo = enMo(recu);
      const attenduMo = attendu > 0 ? enMo(attendu) : null;
      const etape = `Téléchargement : ${decimalesFrancaises(recusMo, 2)} Mo${attenduMo !== null ? ` / ${decimalesFrancaises(attenduMo, 2)} Mo` : ''}`;
      progres({ pct, recusMo, attenduMo, octetsRecus: recu, etape });
    }
    progres({ pct: 98, recusMo: enMo(recu), attenduMo: attendu > 0 ? enMo(attendu) : null, octetsRecus: recu, etape: MSG_ETAPE_CONTROLE });
    const octets = new Uint8Array(recu);
    let position = 0;
    for (const m of morceaux) {
      octets.set(m, position);
      position += m.length;
    }
    const calculee = bytesToHex(sha256(octets));
    if (calculee !== empreinte) return echec(MSG_ENDOMMAGE);
    const extension = extensionPaquet(m);
    const sauvegarde = await enregistrerFichier({
      nomFichier: nomFichierMiseAJour(m),
      typeMime: extension === 'apk' ? 'application/vnd.android.package-archive' : 'application/octet-stream',
      contenuBase64: octetsVersBase64(octets),
      ouvrirApres: true,
    });
    progres({ pct: 100, recusMo: enMo(recu), attenduMo: attendu > 0 ? enMo(attendu) : null, octetsRecus: recu, etape: MSG_ETAPE_PRETE });
    if (!sauvegarde.ok) return echec(sauvegarde.message);
    await ajouterEntreeJournal(utilisateur, ACTION_TELECHARGEMENT, version, calculee.slice(0, 16));
    return { ok: true, permissionRequise: false, cheminLocal: sauvegarde.chemin ?? '', message: msgFichierVerifie(version) };
  } catch {
    return echec(MSG_COUPE);
  }
}

export async function installerMiseAJour(
  m: Manifeste,
  utilisateur: string,
  progres: (p: ProgresInstallation) => void,
  cles: readonly string[] = clesVerification(),
): Promise<ResultatInstallationMaj> {
  const verification = verifierManifeste(m, cles);
  if (!verification.valide) {
    return { ok: false, permissionRequise: false, cheminLocal: '', message: verification.raison || MSG_SIGNATURE_MANIFESTE_INVALIDE };
  }
  progres({ pct: 2, recusMo: 0, attenduMo: null, octetsRecus: 0, etape: MSG_ETAPE_COPIE });
  await ecrireCopiePreventive(utilisateur);

  const empreinte = empreinteNormalisee(m);
  const version = versionAnnoncee(m);
  if (!pluginAndroid() && !hoteBureau()) return telechargerDansLaPage(m, empreinte, progres, utilisateur);

  progres({ pct: 5, recusMo: 0, attenduMo: null, octetsRecus: 0, etape: MSG_ETAPE_TELECHARGEMENT });
  const r = await telechargerEtInstallerParHote({
    url: String(m.download_url ?? ''),
    nomFichier: nomFichierMiseAJour(m),
    empreinte,
    progres: (p) => progres({ ...p, etape: msgEtapeEnCours(p) }),
  });
  if (r.ok) await ajouterEntreeJournal(utilisateur, ACTION_INSTALLATION, version, empreinte.slice(0, 16));
  return { ok: r.ok, permissionRequise: r.permissionRequise, cheminLocal: r.chemin, message: r.message };
}
