// What a user does with a document: save it as a PDF (and maybe open it), or print it.
import { enregistrerFichier, imprimer } from '../bridge';
import { aujourdhui } from '../core/dates';
import { sansVerrouEntreTemps } from '../core/fermetureAuVerrou';
import { construireDefinitionPdf, type DefinitionPdf } from './definitionPdf';
import { orientationDe, type DescriptionDocument } from './description';
import { genererPdfBase64 } from './generateurPdf';
import { construireHtmlImpression } from './pageImpression';

export const TYPE_MIME_PDF = 'application/pdf';

export interface ResultatExportPdf {
  ok: boolean;
  chemin?: string;
  message: string;
  definition: DefinitionPdf;
}

export interface ResultatImpression {
  ok: boolean;
  message: string;
  definition: DefinitionPdf;
}

export const avecExtensionPdf = (nom: string): string => (nom.toLowerCase().endsWith('.pdf') ? nom : `${nom}.pdf`);

/** Saves the document's PDF under Documents; by default the host then opens it. */
export async function exporterPdf(description: DescriptionDocument, nomFichier: string, ouvrirApres = true): Promise<ResultatExportPdf> {
  const definition = construireDefinitionPdf(description, aujourdhui());
  const { resultat: pdf, verrouille } = await sansVerrouEntreTemps(() => genererPdfBase64(description));
  // No PDF, no file, and nothing opened once the session has locked: the caller words the failure.
  if (!pdf.ok || verrouille) return { ok: false, message: '', definition };
  const r = await enregistrerFichier({
    nomFichier: avecExtensionPdf(nomFichier),
    typeMime: TYPE_MIME_PDF,
    contenuBase64: pdf.base64,
    ouvrirApres,
  });
  return { ok: r.ok, chemin: r.chemin, message: r.message, definition };
}

/** Prints the document: the PDF where the host prints PDF files, else the print page. */
export async function imprimerDocument(description: DescriptionDocument): Promise<ResultatImpression> {
  const d: DescriptionDocument = { ...description, orientation: orientationDe(description) };
  const definition = construireDefinitionPdf(d, aujourdhui());
  const { resultat: pdf, verrouille } = await sansVerrouEntreTemps(() => genererPdfBase64(d));
  if (!pdf.ok || verrouille) return { ok: false, message: '', definition };
  const r = await imprimer({
    pdfBase64: pdf.base64,
    html: construireHtmlImpression(d, aujourdhui()),
    nomTache: d.titre,
    orientation: d.orientation,
  });
  return { ok: r.ok, message: r.message, definition };
}
