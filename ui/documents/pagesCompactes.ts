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

const enAscii = (octets: Uint8Array): boolean => octets.every((o) => o < 0x80);

/** Rewrites each kept page's content; a page whose operators are not plain ASCII is left as it is. */
export function compacterPages(document: DocumentPdfKit): void {
  const { start, count } = document.bufferedPageRange();
  const decodeur = new TextDecoder();
  const encodeur = new TextEncoder();
  for (let n = start; n < start + count; n++) {
    const contenu = document.switchToPage(n).content;
    const octets = concatener(contenu.buffer);
    if (!enAscii(octets)) continue;
    const compact = encodeur.encode(compacterContenu(decodeur.decode(octets)));
    contenu.buffer = [compact];
    contenu.uncompressedLength = compact.length;
  }
}
