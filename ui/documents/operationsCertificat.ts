// Saving (and maybe opening) and printing a training title.
import { enregistrerFichier, imprimer } from '../bridge';
import { sansVerrouEntreTemps } from '../core/fermetureAuVerrou';
import { definitionCertificat } from './definitionCertificat';
import { pdfDeDefinition, type ResultatPdf } from './generateurPdf';
import { TYPE_MIME_PDF } from './operationsPdf';
import { construireHtmlCertificat } from './pageCertificat';
import { intituleTitre, nomFichierTitre, orientationTitre, type TitreOfficiel } from './titreOfficiel';

export interface ResultatTitre {
  ok: boolean;
  message: string;
}

export const genererPdfTitre = (t: TitreOfficiel): Promise<ResultatPdf> => pdfDeDefinition(definitionCertificat(t));

/** No PDF, or the session locked while it was made: nothing reaches the host. */
async function pdfHorsVerrou(t: TitreOfficiel): Promise<string | null> {
  const { resultat, verrouille } = await sansVerrouEntreTemps(() => genererPdfTitre(t));
  return resultat.ok && !verrouille ? resultat.base64 : null;
}

/** Saves the title's PDF under Documents as `Certificat-MAVELO-<ref>.pdf` or `Diplome-MAVELO-<ref>.pdf`. */
export async function enregistrerCertificat(t: TitreOfficiel, ouvrirApres: boolean): Promise<ResultatTitre> {
  const base64 = await pdfHorsVerrou(t);
  if (!base64) return { ok: false, message: '' };
  const r = await enregistrerFichier({ nomFichier: nomFichierTitre(t), typeMime: TYPE_MIME_PDF, contenuBase64: base64, ouvrirApres });
  return { ok: r.ok, message: r.message };
}

/** Hands the title's PDF and its print page to the host's print operation. */
export async function imprimerCertificat(t: TitreOfficiel): Promise<ResultatTitre> {
  const base64 = await pdfHorsVerrou(t);
  if (!base64) return { ok: false, message: '' };
  const r = await imprimer({
    pdfBase64: base64,
    html: construireHtmlCertificat(t),
    nomTache: intituleTitre(t),
    orientation: orientationTitre(t),
  });
  return { ok: r.ok, message: r.message };
}
