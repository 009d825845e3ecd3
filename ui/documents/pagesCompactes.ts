// Shortens the drawing operators of every page of a rendered document, before the document is
// written out and its streams compressed.
import type { DocumentPdfKit } from 'pdfmake';
import { compacterContenu } from './contenuCompact';

function concatener(morceaux: readonly Uint8Array[]): Uint8Array {
  if (morceaux.length === 1) return morceaux[0];
  const tout = new Uint8Array(morceaux.reduce((s, m) => s + m.length, 0));
  let position = 0;
  for (const m of morceaux) {
    tout.set(m, position);
    position += m.length;
  }
  return tout;
}

const HORS_ASCII = /[^\p{ASCII}]/u;

/** Rewrites each kept page's content; a page whose operators are not plain ASCII is left as it is. */
export function compacterPages(document: DocumentPdfKit): void {
  const { start, count } = document.bufferedPageRange();
  const decodeur = new TextDecoder();
  const encodeur = new TextEncoder();
  for (let n = start; n < start + count; n++) {
    const contenu = document.switchToPage(n).content;
    const texte = decodeur.decode(concatener(contenu.buffer));
    // Bytes outside ASCII (not written by the builder's drawing operators) would not survive decoding.
    if (HORS_ASCII.test(texte)) continue;
    const compact = encodeur.encode(compacterContenu(texte));
    contenu.buffer = [compact];
    contenu.uncompressedLength = compact.length;
  }
}
