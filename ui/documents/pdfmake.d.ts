// The part of the PDF builder's interface this application uses.
declare module 'pdfmake' {
  export interface DocumentPdfMake {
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
    createPdf(definition: object): DocumentPdfMake;
  }
  const pdfMake: PdfMake;
  export default pdfMake;
}
