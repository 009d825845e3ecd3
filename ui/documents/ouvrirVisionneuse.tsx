// Opens the A4 viewer over the whole page for a document that can be rebuilt per
// orientation, and carries out its print, save, open and share actions.
import { render, type VNode } from 'preact';
import { fermerAuVerrou } from '../core/fermetureAuVerrou';
import { useState } from 'preact/hooks';
import { uneALaFois } from '../core/uneALaFois';
import type { DescriptionDocument, Orientation } from './description';
import { genererPdfBase64 } from './generateurPdf';
import { messageErreurExport, messageErreurImpression, messageExport, messageImpression } from './messagesModule';
import { nomFichierPartage, nomFichierPdf } from './nomsFichiers';
import { exporterPdf, imprimerDocument } from './operationsPdf';
import { Visionneuse } from './Visionneuse';

export interface DocumentAOuvrir {
  orientation: Orientation;
  /** Builds the description for an orientation (called again on every change). */
  construire(orientation: Orientation): DescriptionDocument;
  /** Base of the file names: "<base>-<orientation>.pdf" when shared. */
  base: string;
  /** Name of the saved file; "<base>-<orientation>-<day>.pdf" (numbered from the second of the day) when absent. */
  nomFichierEnregistrement?(orientation: Orientation): string;
  /**
   * The status texts after saving or printing; by default the module screen's, which add the
   * orientation to the host's message.
   */
  messages?: MessagesVisionneuse;
  /** Called when the user picks an orientation in the viewer. */
  orientationChoisie?(orientation: Orientation): void;
  /** Replaces the PDF sharing (the module screen sends a record summary instead). */
  partager?(statut: (message: string) => void): Promise<void> | void;
  /** Called once the viewer is closed. */
  ferme?(): void;
}

export interface MessagesVisionneuse {
  export(ok: boolean, messageHote: string, orientation: Orientation): string;
  impression(ok: boolean, messageHote: string, orientation: Orientation): string;
}

const MESSAGES_MODULE: MessagesVisionneuse = { export: messageExport, impression: messageImpression };

let conteneur: HTMLElement | null = null;
let fermerCourant: (() => void) | null = null;

export function visionneuseOuverte(): boolean {
  return conteneur !== null;
}

export function fermerVisionneuse(): void {
  fermerCourant?.();
}

function Hote({ doc, fermer }: { doc: DocumentAOuvrir; fermer(): void }) {
  const [orientation, setOrientation] = useState(doc.orientation);
  const [statut, setStatut] = useState('');
  // Print, save, open and share run one at a time: a second press while a file is being
  // written or a print prepared does nothing.
  const [uneSeule] = useState(() => uneALaFois());
  const description = doc.construire(orientation);
  const nomEnregistrement = () => doc.nomFichierEnregistrement?.(orientation) ?? nomFichierPdf(doc.base, orientation);

  const exporter = (ouvrir: boolean) =>
    uneSeule(async () => {
      try {
        const r = await exporterPdf(description, nomEnregistrement(), ouvrir);
        setStatut((doc.messages ?? MESSAGES_MODULE).export(r.ok, r.message, orientation));
      } catch (e) {
        setStatut(messageErreurExport(e));
      }
    });

  return (
    <Visionneuse
      description={description}
      genererPdfBase64={genererPdfBase64}
      nomFichierPdf={nomFichierPartage(doc.base, orientation)}
      statutOperation={statut}
      onChangerOrientation={(o) => {
        doc.orientationChoisie?.(o);
        setOrientation(o);
      }}
      onImprimer={() =>
        uneSeule(async () => {
          try {
            const r = await imprimerDocument(description);
            setStatut((doc.messages ?? MESSAGES_MODULE).impression(r.ok, r.message, orientation));
          } catch (e) {
            setStatut(messageErreurImpression(e));
          }
        })
      }
      onTelechargerPdf={() => exporter(false)}
      onOuvrirExterne={() => exporter(true)}
      onPartager={doc.partager ? () => uneSeule(async () => doc.partager?.(setStatut)) : undefined}
      onFermer={fermer}
    />
  );
}

/**
 * Mounts a viewer over the whole page, replacing one already open; it closes when the session
 * locks. `rendu` draws it with the closing function it must call.
 */
export function monterVisionneuse(rendu: (fermer: () => void) => VNode, ferme?: () => void): void {
  fermerVisionneuse();
  const div = document.createElement('div');
  div.className = 'mavelo-visionneuse-hote';
  document.body.appendChild(div);
  conteneur = div;
  let retirerDuVerrou = () => {};
  const fermer = () => {
    if (conteneur !== div) return;
    retirerDuVerrou();
    render(null, div);
    div.remove();
    conteneur = null;
    fermerCourant = null;
    ferme?.();
  };
  fermerCourant = fermer;
  // A document stays readable only while the session is open.
  retirerDuVerrou = fermerAuVerrou(fermer);
  render(rendu(fermer), div);
}

/** Shows the document; a viewer already open is replaced. */
export function ouvrirVisionneuse(doc: DocumentAOuvrir): void {
  monterVisionneuse(
    (fermer) => <Hote doc={doc} fermer={fermer} />,
    () => doc.ferme?.(),
  );
}
