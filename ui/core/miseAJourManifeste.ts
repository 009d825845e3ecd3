// The publisher's update manifest: what it holds, the message it signs, and its
// verification against the Ed25519 keys built into the application.
import { ed25519 } from '@noble/curves/ed25519.js';
import { IDENTIFIANT_APPLICATION } from './identity';

export interface Manifeste {
  ok?: unknown;
  latest_version?: unknown;
  message?: unknown;
  statut_certification?: unknown;
  sha256_binaire?: unknown;
  signature_ed25519_v2?: unknown;
  slug?: unknown;
  version_code?: unknown;
  platform?: unknown;
  filename?: unknown;
  download_url?: unknown;
  size_bytes?: unknown;
}

export const STATUT_CERTIFIE = 'CERTIFIEE_100_POURCENT';

export const MSG_NON_CERTIFIEE = "Cette version n'est pas encore certifiée à 100 % par MAVELO.";
export const MSG_EMPREINTE_INVALIDE = 'Empreinte de sécurité SHA-256 absente ou invalide.';
export const MSG_SIGNATURE_TRONQUEE = 'Signature numérique Ed25519 absente ou tronquée.';
export const MSG_SIGNATURE_REFUSEE = 'Signature numérique Ed25519 refusée par votre application.';
export const MSG_AUTRE_APPLICATION = 'Cette mise à jour est destinée à une autre application : elle ne peut pas être installée ici.';

export type VerificationManifeste = { valide: true } | { valide: false; raison: string };

const texte = (v: unknown): string => (typeof v === 'string' ? v : v === undefined || v === null ? '' : String(v));

/** The footprint as compared everywhere: trimmed, lower case. */
export function empreinteNormalisee(m: Manifeste): string {
  return texte(m.sha256_binaire).trim().toLowerCase();
}

export function versionAnnoncee(m: Manifeste): string {
  return texte(m.latest_version).trim();
}

/** slug | latest_version | version_code | footprint, as UTF-8 bytes. */
export function messageSigne(m: Manifeste): Uint8Array {
  const code = typeof m.version_code === 'number' && Number.isFinite(m.version_code) ? m.version_code : 0;
  return new TextEncoder().encode(`${texte(m.slug)}|${texte(m.latest_version)}|${String(code)}|${empreinteNormalisee(m)}`);
}

/** base64url (or base64) text to bytes; null when it is not base64. */
export function base64UrlVersOctets(valeur: string): Uint8Array | null {
  const b64 = valeur.replace(/-/g, '+').replace(/_/g, '/');
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(b64)) return null;
  const complet = b64.replace(/=+$/, '');
  if (complet.length % 4 === 1) return null;
  try {
    const binaire = atob(complet + '='.repeat((4 - (complet.length % 4)) % 4));
    return Uint8Array.from(binaire, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

/**
 * Checks that the manifest is this application's (its slug), then certification,
 * footprint, and the signature against each key in turn.
 */
export function verifierManifeste(m: Manifeste, cles: readonly string[], slugAttendu: string = slugApplication()): VerificationManifeste {
  // A manifest validly signed for another of the publisher's applications is not an update of this one.
  if (texte(m.slug) !== slugAttendu) return { valide: false, raison: MSG_AUTRE_APPLICATION };
  if (m.statut_certification !== STATUT_CERTIFIE) return { valide: false, raison: MSG_NON_CERTIFIEE };
  if (!/^[0-9a-f]{64}$/.test(empreinteNormalisee(m))) return { valide: false, raison: MSG_EMPREINTE_INVALIDE };
  const signature = base64UrlVersOctets(texte(m.signature_ed25519_v2).trim());
  if (signature === null || signature.length !== 64) return { valide: false, raison: MSG_SIGNATURE_TRONQUEE };
  const message = messageSigne(m);
  for (const cle of cles) {
    const publique = base64UrlVersOctets(cle);
    if (publique === null || publique.length !== 32) continue;
    try {
      if (ed25519.verify(signature, message, publique)) return { valide: true };
    } catch {
      // a malformed key or signature point verifies nothing
    }
  }
  return { valide: false, raison: MSG_SIGNATURE_REFUSEE };
}

/** The application slug: the package identifier without "com.mavelo.", in lower-case dashes. */
export function slugApplication(identifiant: string = IDENTIFIANT_APPLICATION): string {
  return identifiant
    .replace(/^com\.mavelo\./i, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-');
}
