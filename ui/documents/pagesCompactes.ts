// Shortens the drawing operators of every page of a rendered document, before the document is
// written out and its streams compressed.
import type { ContenuPagePdfKit, DocumentPdfKit } from 'pdfmake';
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

/** Pages of a document already shortened, counted from its first kept page. */
const faites = new WeakMap<DocumentPdfKit, number>();

function compacterPage(contenu: ContenuPagePdfKit): void {
  const texte = new TextDecoder().decode(concatener(contenu.buffer));
  // Bytes outside ASCII (not written by the builder's drawing operators) would not survive decoding.
  if (HORS_ASCII.test(texte)) return;
  const compact = new TextEncoder().encode(compacterContenu(texte));
  contenu.buffer = [compact];
  contenu.uncompressedLength = compact.length;
}

function compacterJusqua(document: DocumentPdfKit, fin: number): void {
  const { start, count } = document.bufferedPageRange();
  const courante = start + count - 1;
  let n = Math.max(start, faites.get(document) ?? start);
  if (n >= fin) return;
  for (; n < fin; n++) compacterPage(document.switchToPage(n).content);
  faites.set(document, n);
  // Drawing goes on on the page it was on.
  document.switchToPage(courante);
}

/**
 * While the document is drawn: shortens the pages before the one being drawn, so that what is
 * kept until the end stays small.
 */
export function compacterPagesFinies(document: DocumentPdfKit): void {
  const { start, count } = document.bufferedPageRange();
  if (count > 1) compacterJusqua(document, start + count - 1);
}

/** Once drawn: shortens every kept page not shortened yet. */
export function compacterPages(document: DocumentPdfKit): void {
  const { start, count } = document.bufferedPageRange();
  compacterJusqua(document, start + count);
}
