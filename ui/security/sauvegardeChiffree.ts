// The encrypted backup file: PBKDF2-HMAC-SHA-256 turns the passphrase into a one-file
// AES-256-GCM key; the envelope carries the salt, the IV and the ciphertext (tag appended)
// as JSON arrays of bytes. Web Crypto does the work where the page has it; a page served
// over plain http has no `crypto.subtle`, so the same computation then runs in JavaScript.

export const ITERATIONS_SAUVEGARDE = 600_000;
export const LONGUEUR_MIN_PHRASE = 6;
const LONGUEUR_SEL = 16;
const LONGUEUR_IV = 12;
const LONGUEUR_CLE = 32;
const LONGUEUR_TAG = 16;
/** Far above any real register set; a file beyond it is refused before it is parsed. */
export const TAILLE_MAX_FICHIER_SAUVEGARDE = 256 * 1024 * 1024;
/** Above this a file's iteration count is not worked through (a hostile file could ask for days). */
const ITERATIONS_MAX = 2_000_000;

export const MSG_PHRASE_TROP_COURTE_CHIFFREMENT = 'La phrase de sauvegarde doit contenir au moins 6 caractères.';
export const MSG_PHRASE_TROP_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';
export const MSG_PHRASES_DIFFERENTES = 'Les deux phrases secrètes saisies sont différentes : retapez la même phrase.';
export const MSG_RESTAURATION_INVALIDE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
export const MSG_SAUVEGARDE_PLUS_RECENTE =
  "Cette sauvegarde vient d'une version plus récente de l'application : mettez l'application à jour avant de la restaurer. Rien n'a été modifié.";

export const VERSION_ENVELOPPE = 1;
export const ALGORITHME_SAUVEGARDE = 'AES-256-GCM';
export const KDF_SAUVEGARDE = 'PBKDF2-SHA-256';

export const PREFIXE_FICHIER_SAUVEGARDE = 'cvr-sauvegarde-';
export const SUFFIXE_FICHIER_SAUVEGARDE = '.mavelo.json';
export const TYPE_MIME_SAUVEGARDE = 'application/json';

export interface EnveloppeSauvegarde {
  version: 1;
  algorithme: 'AES-256-GCM';
  kdf: 'PBKDF2-SHA-256';
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

/** The two primitives, as Web Crypto or JavaScript gives them. */
export interface MoteurChiffrement {
  deriver(phrase: string, sel: Uint8Array, iterations: number): Promise<Uint8Array>;
  chiffrer(cle: Uint8Array, iv: Uint8Array, clair: Uint8Array): Promise<Uint8Array>;
  dechiffrer(cle: Uint8Array, iv: Uint8Array, chiffre: Uint8Array): Promise<Uint8Array>;
}

const copie = (o: Uint8Array): Uint8Array<ArrayBuffer> => new Uint8Array(o);

export function moteurWebCrypto(subtle: SubtleCrypto): MoteurChiffrement {
  const cleAes = (cle: Uint8Array, usage: KeyUsage) => subtle.importKey('raw', copie(cle), 'AES-GCM', false, [usage]);
  return {
    async deriver(phrase, sel, iterations) {
      const base = await subtle.importKey('raw', new TextEncoder().encode(phrase), 'PBKDF2', false, ['deriveBits']);
      const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: copie(sel), iterations }, base, LONGUEUR_CLE * 8);
      return new Uint8Array(bits);
    },
    async chiffrer(cle, iv, clair) {
      const k = await cleAes(cle, 'encrypt');
      return new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv: copie(iv), tagLength: 128 }, k, copie(clair)));
    },
    async dechiffrer(cle, iv, chiffre) {
      const k = await cleAes(cle, 'decrypt');
      return new Uint8Array(await subtle.decrypt({ name: 'AES-GCM', iv: copie(iv), tagLength: 128 }, k, copie(chiffre)));
    },
  };
}

/** The JavaScript libraries are loaded on first use only: the owner's window never needs them. */
export const moteurPurJs: MoteurChiffrement = {
  async deriver(phrase, sel, iterations) {
    const [{ pbkdf2Async }, { sha256 }] = await Promise.all([import('@noble/hashes/pbkdf2.js'), import('@noble/hashes/sha2.js')]);
    return pbkdf2Async(sha256, new TextEncoder().encode(phrase), sel, { c: iterations, dkLen: LONGUEUR_CLE, asyncTick: 10 });
  },
  async chiffrer(cle, iv, clair) {
    const { gcm } = await import('@noble/ciphers/aes.js');
    return gcm(cle, iv).encrypt(clair);
  },
  async dechiffrer(cle, iv, chiffre) {
    const { gcm } = await import('@noble/ciphers/aes.js');
    return gcm(cle, iv).decrypt(chiffre);
  },
};

export function moteurDisponible(): MoteurChiffrement {
  const c = globalThis.crypto as Crypto | undefined;
  return c && typeof c.subtle?.importKey === 'function' ? moteurWebCrypto(c.subtle) : moteurPurJs;
}

/** Counted in characters as typed, not in UTF-16 units. */
export function phraseAssezLongue(phrase: string): boolean {
  return [...phrase].length >= LONGUEUR_MIN_PHRASE;
}

function aleatoire(n: number): Uint8Array {
  const o = new Uint8Array(n);
  globalThis.crypto.getRandomValues(o);
  return o;
}

export async function chiffrerSauvegarde(
  clair: unknown,
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<EnveloppeSauvegarde> {
  if (!phraseAssezLongue(phrase)) throw new Error(MSG_PHRASE_TROP_COURTE_CHIFFREMENT);
  const sel = aleatoire(LONGUEUR_SEL);
  const iv = aleatoire(LONGUEUR_IV);
  const cle = await moteur.deriver(phrase, sel, iterations);
  const donnees = await moteur.chiffrer(cle, iv, new TextEncoder().encode(JSON.stringify(clair)));
  return {
    version: VERSION_ENVELOPPE,
    algorithme: ALGORITHME_SAUVEGARDE,
    kdf: KDF_SAUVEGARDE,
    iterations,
    sel: Array.from(sel),
    iv: Array.from(iv),
    donnees: Array.from(donnees),
  };
}

function octets(v: unknown, longueur?: number): Uint8Array {
  if (!Array.isArray(v)) throw new Error('octets attendus');
  if (longueur !== undefined && v.length !== longueur) throw new Error('longueur inattendue');
  const o = new Uint8Array(v.length);
  for (let i = 0; i < v.length; i += 1) {
    const n: unknown = v[i];
    if (typeof n !== 'number' || !Number.isInteger(n) || n < 0 || n > 255) throw new Error('octet invalide');
    o[i] = n;
  }
  return o;
}

/** The envelope's count; 600,000 when it gives none or 0. */
function iterationsDe(v: unknown): number {
  if (v === undefined || v === null || v === 0) return ITERATIONS_SAUVEGARDE;
  if (typeof v !== 'number' || !Number.isInteger(v) || v < 1 || v > ITERATIONS_MAX) throw new Error('itérations invalides');
  return v;
}

/** An envelope this application cannot read although it may be sound: a later format. */
export class EnveloppeInconnue extends Error {
  constructor() {
    super(MSG_SAUVEGARDE_PLUS_RECENTE);
  }
}

/**
 * Refuses, before any key is derived, an envelope of another format: a `version` other than 1
 * (a later one, as an `EnveloppeInconnue`; a missing or malformed one as damage), or an
 * algorithm or key derivation this application does not know (a missing name means ours).
 */
export function verifierFormatEnveloppe(e: Record<string, unknown>): void {
  const version = e.version;
  if (typeof version === 'number' && Number.isSafeInteger(version) && version > VERSION_ENVELOPPE) throw new EnveloppeInconnue();
  if (version !== VERSION_ENVELOPPE) throw new Error('version invalide');
  const connu = (v: unknown, attendu: string) => v === undefined || v === attendu;
  if (!connu(e.algorithme, ALGORITHME_SAUVEGARDE) || !connu(e.kdf, KDF_SAUVEGARDE)) throw new EnveloppeInconnue();
}

/**
 * The plaintext object of an envelope, after its format was checked (`verifierFormatEnveloppe`).
 * Throws on a wrong passphrase and on any damage alike.
 */
export async function dechiffrerSauvegarde(
  enveloppe: unknown,
  phrase: string,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<unknown> {
  if (typeof enveloppe !== 'object' || enveloppe === null) throw new Error('enveloppe invalide');
  const e = enveloppe as Record<string, unknown>;
  verifierFormatEnveloppe(e);
  const sel = octets(e.sel);
  const iv = octets(e.iv, LONGUEUR_IV);
  const donnees = octets(e.donnees);
  if (donnees.length < LONGUEUR_TAG) throw new Error('données tronquées');
  const iterations = iterationsDe(e.iterations);
  const cle = await moteur.deriver(phrase, sel, iterations);
  const clair = await moteur.dechiffrer(cle, iv, donnees);
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
}

/** Two-space JSON: every byte of the arrays on its own line. */
export function texteEnveloppe(enveloppe: EnveloppeSauvegarde): string {
  return JSON.stringify(enveloppe, null, 2);
}

export function nomFichierSauvegarde(maintenantMs: number = Date.now()): string {
  return `${PREFIXE_FICHIER_SAUVEGARDE}${maintenantMs}${SUFFIXE_FICHIER_SAUVEGARDE}`;
}
