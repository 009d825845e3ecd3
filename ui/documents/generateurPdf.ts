// The PDF builder, loaded on the first PDF request with the four Roboto faces and kept for
// the life of the page. The faces are the ones the application already serves under
// /fonts/, read into the builder's virtual file system.
import type { DocumentPdfKit, PdfMake } from 'pdfmake';
import { octetsVersBase64 } from '../bridge/base64';
import { construireDefinitionPdf, type DefinitionPdf } from './definitionPdf';
import type { DescriptionDocument } from './description';
import { aujourdhui } from '../core/dates';
import { compacterPages, compacterPagesFinies } from './pagesCompactes';

export const FICHIERS_ROBOTO = {
  normal: 'Roboto-Regular.ttf',
  bold: 'Roboto-Medium.ttf',
  italics: 'Roboto-Italic.ttf',
  bolditalics: 'Roboto-MediumItalic.ttf',
} as const;

type Face = keyof typeof FICHIERS_ROBOTO;

/** Reads one font file; answers null when the file cannot be had. */
export type SourcePolice = (nomFichier: string) => Promise<Uint8Array | null>;

async function policeServie(nomFichier: string): Promise<Uint8Array | null> {
  try {
    const reponse = await fetch(`/fonts/${nomFichier}`);
    return reponse.ok ? new Uint8Array(await reponse.arrayBuffer()) : null;
  } catch {
    return null;
  }
}

let source: SourcePolice = policeServie;
let chargement: Promise<PdfMake> | null = null;

/** Where the faces are read from (the served files by default; tests read them from disk). */
export function definirSourcePolices(nouvelle: SourcePolice): void {
  source = nouvelle;
  chargement = null;
}

export function constructeurPdfCharge(): boolean {
  return chargement !== null;
}

async function charger(): Promise<PdfMake> {
  const module = (await import('pdfmake')) as unknown as { default?: PdfMake } & PdfMake;
  const pdfMake = module.default ?? module;
  const contenus = await Promise.all(
    (Object.keys(FICHIERS_ROBOTO) as Face[]).map(async (f) => [f, await source(FICHIERS_ROBOTO[f])] as const),
  );
  const regulier = contenus.find(([f]) => f === 'normal')?.[1];
  if (!regulier) throw new Error(`police ${FICHIERS_ROBOTO.normal} introuvable`);

  const vfs: Record<string, string> = {};
  const faces = {} as Record<Face, string>;
  for (const [face, octets] of contenus) {
    // A face whose file is missing falls back on the regular one.
    faces[face] = octets ? FICHIERS_ROBOTO[face] : FICHIERS_ROBOTO.normal;
    if (octets) vfs[FICHIERS_ROBOTO[face]] = octetsVersBase64(octets);
  }
  if (pdfMake.addVirtualFileSystem) pdfMake.addVirtualFileSystem(vfs);
  else for (const [nom, b64] of Object.entries(vfs)) pdfMake.sharedVirtualfs?.writeFileSync(nom, b64, 'base64');
  pdfMake.setFonts({ Roboto: faces });
  // Documents carry their images inline: nothing is ever fetched or read from disk.
  pdfMake.setUrlAccessPolicy?.(() => false);
  pdfMake.setLocalAccessPolicy?.(() => false);
  // Each page is shortened as soon as the next one is begun, rather than all of them kept whole
  // until the end (which costs more in memory than the shortening itself).
  pdfMake.setProgressCallback?.(function (this: { pdfDocument?: DocumentPdfKit } | undefined) {
    if (this?.pdfDocument) compacterPagesFinies(this.pdfDocument);
  });
  return pdfMake;
}

function constructeur(): Promise<PdfMake> {
  if (!chargement) {
    chargement = charger();
    // A failed load is retried on the next request.
    chargement.catch(() => {
      chargement = null;
    });
  }
  return chargement;
}

export interface ResultatPdf {
  ok: boolean;
  base64: string;
}

/**
 * The PDF of a ready definition as base64 text. Rejects when the builder fails. The pages' drawing
 * operators are shortened unless `compacter` is false (which only comparisons ask for).
 */
export async function pdfDeDefinition(definition: DefinitionPdf, compacter = true): Promise<ResultatPdf> {
  const pdfMake = await constructeur();
  // Pages are kept until the end so that their drawing operators can be shortened before compression.
  const document = pdfMake.createPdf(definition, { bufferPages: compacter });
  if (compacter) compacterPages(await document.getStream());
  const base64 = await document.getBase64();
  return { ok: base64.length > 0, base64 };
}

/** The PDF of a description as base64 text. Rejects when the builder fails. */
export async function genererPdfBase64(description: DescriptionDocument): Promise<ResultatPdf> {
  return pdfDeDefinition(construireDefinitionPdf(description, aujourdhui()));
}
