// Base64 conversions between the page and the hosts (standard alphabet, with padding).

/** Bytes are turned into characters in slices of this size before encoding. */
export const TAILLE_TRANCHE_BASE64 = 32_768;

export function octetsVersBase64(octets: Uint8Array): string {
  let binaire = '';
  for (let debut = 0; debut < octets.length; debut += TAILLE_TRANCHE_BASE64) {
    const tranche = octets.subarray(debut, debut + TAILLE_TRANCHE_BASE64);
    binaire += String.fromCharCode(...tranche);
  }
  return btoa(binaire);
}

/** Base64 of the text's UTF-8 bytes. */
export function texteVersBase64(texte: string): string {
  return octetsVersBase64(new TextEncoder().encode(texte));
}

/** Decodes base64 (white space allowed); throws on a character outside the alphabet. */
export function base64VersOctets(base64: string): Uint8Array<ArrayBuffer> {
  const binaire = atob(base64.replace(/[\t\n\f\r ]+/g, ''));
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i += 1) octets[i] = binaire.charCodeAt(i);
  return octets;
}
