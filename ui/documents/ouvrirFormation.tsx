// The training documents in the A4 viewer: an evaluation's subject or correction, and a
// certificate or the diploma in certificate mode. Their orientation is not remembered.
import { useState } from 'preact/hooks';
import { uneALaFois } from '../core/uneALaFois';
import type { DescriptionDocument, Orientation } from './description';
import { genererPdfBase64, type ResultatPdf } from './generateurPdf';
import { messageErreurExport, messageErreurImpression } from './messagesModule';
import { enregistrerCertificat, genererPdfTitre, imprimerCertificat } from './operationsCertificat';
import { exporterPdf, imprimerDocument } from './operationsPdf';
import { monterVisionneuse } from './ouvrirVisionneuse';
import { descriptionTitre, modeOfficiel, nomFichierTitre, type TitreOfficiel } from './titreOfficiel';
import { Visionneuse } from './Visionneuse';

/** What the viewer's three actions do, and the texts shown when the host says nothing. */
interface ActionsDocument {
  imprimer(): Promise<{ ok: boolean; message: string }>;
  enregistrer(ouvrir: boolean): Promise<{ ok: boolean; message: string }>;
  textes: { imprime: string; enregistre: string; ouvert: string };
}

interface Affichage {
  description: DescriptionDocument;
  nomFichier: string;
  genererPdf(): Promise<ResultatPdf>;
  actions: ActionsDocument;
  officiel?: TitreOfficiel;
}

const TEXTES_DOCUMENT = { imprime: 'Impression prête.', enregistre: 'Document PDF enregistré.', ouvert: 'Document PDF ouvert.' };
const TEXTES_TITRE = {
  imprime: 'Impression du titre officiel prête.',
  enregistre: 'Titre PDF enregistré.',
  ouvert: 'Titre PDF ouvert.',
};
const ECHEC_IMPRESSION = 'Impression impossible.';
const ECHEC_ENREGISTREMENT = "Échec de l'export PDF.";

function Hote({
  construire,
  orientation: depart,
  fermer,
}: {
  construire(o: Orientation): Affichage;
  orientation: Orientation;
  fermer(): void;
}) {
  const [orientation, setOrientation] = useState(depart);
  const [statut, setStatut] = useState('');
  // One run at a time: a second press while the file is being written writes nothing.
  const [uneSeule] = useState(() => uneALaFois());
  const a = construire(orientation);

  const imprimer = () =>
    uneSeule(async () => {
      try {
        const r = await a.actions.imprimer();
        setStatut(r.message || (r.ok ? a.actions.textes.imprime : ECHEC_IMPRESSION));
      } catch (e) {
        setStatut(messageErreurImpression(e));
      }
    });
  const enregistrer = (ouvrir: boolean) =>
    uneSeule(async () => {
      try {
        const r = await a.actions.enregistrer(ouvrir);
        setStatut(r.message || (r.ok ? (ouvrir ? a.actions.textes.ouvert : a.actions.textes.enregistre) : ECHEC_ENREGISTREMENT));
      } catch (e) {
        setStatut(messageErreurExport(e));
      }
    });

  return (
    <Visionneuse
      description={a.description}
      genererPdfBase64={() => a.genererPdf()}
      nomFichierPdf={a.nomFichier}
      statutOperation={statut}
      modeOfficielMavelo={a.officiel ? modeOfficiel(a.officiel) : undefined}
      onChangerOrientation={setOrientation}
      onImprimer={imprimer}
      onTelechargerPdf={() => enregistrer(false)}
      onOuvrirExterne={() => enregistrer(true)}
      onFermer={fermer}
    />
  );
}

/** An evaluation's subject or correction, rebuilt for the orientation chosen in the viewer. */
export function ouvrirDocumentEvaluation(construire: (o: Orientation) => DescriptionDocument, nomFichier: string): void {
  const affichage = (o: Orientation): Affichage => {
    const description = construire(o);
    return {
      description,
      nomFichier,
      genererPdf: () => genererPdfBase64(description),
      actions: {
        imprimer: () => imprimerDocument(description),
        enregistrer: (ouvrir) => exporterPdf(description, nomFichier, ouvrir),
        textes: TEXTES_DOCUMENT,
      },
    };
  };
  monterVisionneuse((fermer) => <Hote construire={affichage} orientation="portrait" fermer={fermer} />);
}

/** A certificate or the diploma, in portrait first. */
export function ouvrirTitre(titre: TitreOfficiel): void {
  const affichage = (o: Orientation): Affichage => {
    const t: TitreOfficiel = { ...titre, orientation: o };
    return {
      description: descriptionTitre(t),
      nomFichier: nomFichierTitre(t),
      genererPdf: () => genererPdfTitre(t),
      actions: {
        imprimer: () => imprimerCertificat(t),
        enregistrer: (ouvrir) => enregistrerCertificat(t, ouvrir),
        textes: TEXTES_TITRE,
      },
      officiel: t,
    };
  };
  monterVisionneuse((fermer) => <Hote construire={affichage} orientation={titre.orientation ?? 'portrait'} fermer={fermer} />);
}
