// SHA-256 digests written as lower-case hexadecimal.
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, utf8ToBytes } from '@noble/hashes/utils.js';

/**
 * Synchronous digest of a text's UTF-8 bytes. Used inside database transactions, which
 * would commit early if they waited on the asynchronous Web Cryptography API.
 */
export function sha256HexSync(texte: string): string {
  return bytesToHex(sha256(utf8ToBytes(texte)));
}

/** Digest of a text's UTF-8 bytes: Web Cryptography when the page has it (secure contexts), else the same in script. */
export async function sha256Hex(texte: string): Promise<string> {
  const subtil = globalThis.crypto?.subtle;
  if (subtil) {
    const octets = new Uint8Array(await subtil.digest('SHA-256', utf8ToBytes(texte)));
    return bytesToHex(octets);
  }
  return sha256HexSync(texte);
}
