// The part of the PDF builder's interface this application uses.
declare module 'pdfmake' {
  /** A stream of bytes that becomes the PDF's content (only what is used here). */
  export interface ContenuPagePdfKit {
    buffer: Uint8Array[];
    uncompressedLength?: number;
  }
  /** The rendered document before it is written out, its pages kept (bufferPages). */
  export interface DocumentPdfKit {
    bufferedPageRange(): { start: number; count: number };
    switchToPage(n: number): { content: ContenuPagePdfKit };
  }
  export interface DocumentPdfMake {
    getStream(): Promise<DocumentPdfKit>;
    getBase64(): Promise<string>;
  }
  export interface SystemeFichiersVirtuel {
    writeFileSync(nom: string, contenu: string, encodage?: string): void;
  }
  export interface PdfMake {
    sharedVirtualfs?: SystemeFichiersVirtuel;
    addVirtualFileSystem?(vfs: Record<string, string>): void;
    setFonts(polices: Record<string, Record<string, string>>): void;
    setUrlAccessPolicy?(politique: (url: string) => boolean): void;
    setLocalAccessPolicy?(politique: (chemin: string) => boolean): void;
    createPdf(definition: object, options?: { bufferPages?: boolean }): DocumentPdfMake;
    /** Called as items are drawn; `this` is the renderer, which holds the document being drawn. */
    setProgressCallback?(rappel: (this: { pdfDocument?: DocumentPdfKit } | undefined, avancement: number) => void): void;
  }
  const pdfMake: PdfMake;
  export default pdfMake;
}
