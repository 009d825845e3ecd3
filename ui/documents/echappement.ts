// HTML escaping of every text a document puts into markup.
const ENTITES: Readonly<Record<string, string>> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function echapperHtml(texte: unknown): string {
  return String(texte ?? '').replace(/[&<>"']/g, (c) => ENTITES[c]);
}

/** Escaped text whose line breaks become <br>. */
export const echapperAvecSauts = (texte: unknown): string => echapperHtml(texte).replace(/\r?\n/g, '<br>');
