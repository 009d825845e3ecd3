// A logo, signature or stamp picked by the user, made ready for the documents. The file is
// checked from its own bytes (PNG, JPEG or WebP, with its size read from the header before
// anything is decoded). Documents draw only PNG and JPEG: a WebP is redrawn as PNG. An image
// larger than what an A4 page shows of it at 300 dpi is scaled down once here, so that a
// phone photo does not weigh on every document; a small PNG or JPEG is kept as it is. A large
// image is decoded straight to a reduced size, so that a phone photo of 50 million pixels never
// needs its full-size bitmap here.
import { octetsVersBase64 } from '../bridge/base64';

export const MSG_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';
export const TYPES_IMAGES_ACCEPTES = 'image/png,image/jpeg,image/webp';

/** Larger files are refused unread. */
export const TAILLE_MAX_FICHIER_IMAGE = 25 * 1024 * 1024;
/** Larger images are decoded only reduced; refused undecoded when the page cannot decode them reduced. */
export const PIXELS_MAX_IMAGE = 40_000_000;
/** Beyond this even a reduced decoding is not tried (a small file can declare a huge canvas). */
export const PIXELS_MAX_IMAGE_REDUITE = 270_000_000;

const millionsDePixels = (n: number): string => String(Math.round(n / 1_000_000)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');

/** Said when an image is too large to be decoded here. */
export const messageImageTropGrande = (largeur: number, hauteur: number, max: number = PIXELS_MAX_IMAGE): string =>
  `Image trop grande (${largeur} × ${hauteur} pixels) : choisissez une image de ${millionsDePixels(max)} millions de pixels au plus.`;
/**
 * Longest side kept, in pixels. The largest box a visual is drawn in is about 105 × 72 pt,
 * some 440 × 300 pixels at 300 dpi; 600 leaves room for an image that fills the box.
 */
export const COTE_MAX_VISUEL = 600;

export type FormatImage = 'png' | 'jpeg' | 'webp';

export interface EnTeteImage {
  format: FormatImage;
  largeur: number;
  hauteur: number;
}

const lettres = (o: Uint8Array, debut: number, n: number): string => String.fromCharCode(...o.subarray(debut, debut + n));
const be16 = (o: Uint8Array, i: number): number => (o[i] << 8) | o[i + 1];
const be32 = (o: Uint8Array, i: number): number => ((o[i] << 24) >>> 0) + ((o[i + 1] << 16) | (o[i + 2] << 8) | o[i + 3]);
const le24 = (o: Uint8Array, i: number): number => o[i] | (o[i + 1] << 8) | (o[i + 2] << 16);

function enTetePng(o: Uint8Array): EnTeteImage | null {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (o.length < 24 || signature.some((b, i) => o[i] !== b) || lettres(o, 12, 4) !== 'IHDR') return null;
  return { format: 'png', largeur: be32(o, 16), hauteur: be32(o, 20) };
}

/** Walks the segments up to the first frame header; markers without a length are stepped over. */
function enTeteJpeg(o: Uint8Array): EnTeteImage | null {
  if (o.length < 4 || o[0] !== 0xff || o[1] !== 0xd8) return null;
  let i = 2;
  while (i + 3 < o.length) {
    if (o[i] !== 0xff) return null;
    const m = o[i + 1];
    if (m === 0xff) {
      i += 1;
      continue;
    }
    if (m === 0xd8 || m === 0x01 || (m >= 0xd0 && m <= 0xd7)) {
      i += 2;
      continue;
    }
    if (m === 0xd9 || m === 0xda) return null;
    const longueur = be16(o, i + 2);
    if (longueur < 2) return null;
    const cadre = m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;
    if (cadre) {
      if (i + 9 > o.length) return null;
      return { format: 'jpeg', hauteur: be16(o, i + 5), largeur: be16(o, i + 7) };
    }
    i += 2 + longueur;
  }
  return null;
}

function enTeteWebp(o: Uint8Array): EnTeteImage | null {
  if (o.length < 30 || lettres(o, 0, 4) !== 'RIFF' || lettres(o, 8, 4) !== 'WEBP') return null;
  const morceau = lettres(o, 12, 4);
  if (morceau === 'VP8 ') {
    if (o[23] !== 0x9d || o[24] !== 0x01 || o[25] !== 0x2a) return null;
    return { format: 'webp', largeur: (o[26] | (o[27] << 8)) & 0x3fff, hauteur: (o[28] | (o[29] << 8)) & 0x3fff };
  }
  if (morceau === 'VP8L') {
    if (o[20] !== 0x2f) return null;
    const b = o[21] | (o[22] << 8) | (o[23] << 16) | (o[24] << 24);
    return { format: 'webp', largeur: (b & 0x3fff) + 1, hauteur: ((b >>> 14) & 0x3fff) + 1 };
  }
  if (morceau === 'VP8X') return { format: 'webp', largeur: le24(o, 24) + 1, hauteur: le24(o, 27) + 1 };
  return null;
}

/** The format and size a file declares in its first bytes; null when it is none of the three. */
export function lireEnTeteImage(o: Uint8Array): EnTeteImage | null {
  const e = enTetePng(o) ?? enTeteJpeg(o) ?? enTeteWebp(o);
  return e && e.largeur > 0 && e.hauteur > 0 ? e : null;
}

/** The size the visual is stored at: the same, or scaled so its longest side is `COTE_MAX_VISUEL`. */
export function dimensionsStockees(largeur: number, hauteur: number): { largeur: number; hauteur: number } {
  const r = Math.min(1, COTE_MAX_VISUEL / Math.max(largeur, hauteur));
  return { largeur: Math.max(1, Math.round(largeur * r)), hauteur: Math.max(1, Math.round(hauteur * r)) };
}

/** Kept byte for byte: a PNG or JPEG the documents can draw that needs no scaling. */
export function gardeTelQuel(e: EnTeteImage): boolean {
  return e.format !== 'webp' && Math.max(e.largeur, e.hauteur) <= COTE_MAX_VISUEL;
}

async function decoder(octets: Uint8Array, format: FormatImage, options?: ImageBitmapOptions): Promise<ImageBitmap> {
  const blob = new Blob([new Uint8Array(octets)], { type: `image/${format}` });
  return options ? createImageBitmap(blob, options) : createImageBitmap(blob);
}

/**
 * The decoding options that give at most `COTE_MAX_VISUEL` on the side the file declares as the
 * longest. Only that side is given, so that the other follows the image's own proportions even
 * when the photo is turned by its orientation tag (the drawing below then fits both sides).
 */
export function optionsDecodageReduit(e: EnTeteImage): ImageBitmapOptions {
  const d = dimensionsStockees(e.largeur, e.hauteur);
  return e.largeur >= e.hauteur ? { resizeWidth: d.largeur, resizeQuality: 'high' } : { resizeHeight: d.hauteur, resizeQuality: 'high' };
}

/** Thrown with a text the settings screen shows as it is. */
export class RefusVisuel extends Error {}

/**
 * The decoded image: a small one as it is, a large one reduced while it is decoded. A page that
 * cannot decode reduced decodes in full only within `PIXELS_MAX_IMAGE`.
 */
async function decoderPourStockage(octets: Uint8Array, e: EnTeteImage): Promise<ImageBitmap> {
  const pixels = e.largeur * e.hauteur;
  if (pixels > PIXELS_MAX_IMAGE_REDUITE) throw new RefusVisuel(messageImageTropGrande(e.largeur, e.hauteur));
  if (gardeTelQuel(e)) return decoder(octets, e.format);
  let reduite: ImageBitmap | null = null;
  try {
    reduite = await decoder(octets, e.format, optionsDecodageReduit(e));
  } catch {
    reduite = null;
  }
  // A page that ignores the resizing options gives the full size: kept only within the cap.
  if (reduite && reduite.width * reduite.height <= PIXELS_MAX_IMAGE) return reduite;
  reduite?.close();
  if (pixels > PIXELS_MAX_IMAGE) throw new RefusVisuel(messageImageTropGrande(e.largeur, e.hauteur));
  return decoder(octets, e.format);
}

/**
 * The data URL to store for a picked file. Throws `MSG_IMAGE_ILLISIBLE` for anything that is
 * not a decodable PNG, JPEG or WebP within the limits, and the too-large message for an image
 * too large to be decoded here.
 */
export async function preparerVisuel(fichier: Blob): Promise<string> {
  try {
    if (fichier.size > TAILLE_MAX_FICHIER_IMAGE) throw new Error('trop grand');
    const octets = new Uint8Array(await fichier.arrayBuffer());
    const e = lireEnTeteImage(octets);
    if (!e) throw new Error('illisible');
    const image = await decoderPourStockage(octets, e);
    try {
      if (gardeTelQuel(e)) return `data:image/${e.format};base64,${octetsVersBase64(octets)}`;
      // The size from the file's own dimensions (a reduced decoding may round a side up),
      // turned when the photo's orientation tag turned the decoded image.
      const tourne = e.largeur !== e.hauteur && image.width !== image.height && image.width > image.height !== e.largeur > e.hauteur;
      const d = tourne ? dimensionsStockees(e.hauteur, e.largeur) : dimensionsStockees(e.largeur, e.hauteur);
      const toile = document.createElement('canvas');
      toile.width = d.largeur;
      toile.height = d.hauteur;
      const ctx = toile.getContext('2d');
      if (!ctx) throw new Error('pas de dessin');
      ctx.imageSmoothingQuality = 'high';
      ctx.drawImage(image, 0, 0, d.largeur, d.hauteur);
      // A JPEG photo stays JPEG; PNG and WebP keep their transparency as PNG.
      return e.format === 'jpeg' ? toile.toDataURL('image/jpeg', 0.9) : toile.toDataURL('image/png');
    } finally {
      image.close();
    }
  } catch (erreur) {
    if (erreur instanceof RefusVisuel) throw erreur;
    throw new Error(MSG_IMAGE_ILLISIBLE);
  }
}
