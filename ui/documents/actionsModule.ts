// The module screen's document actions: preview, direct print and WhatsApp sharing of a
// record sheet, a list or selection, and the blank form, with the CSV export and import.
// Registered on import.
import { ouvrirWhatsApp } from '../bridge';
import type { Fiche } from '../core/fiche';
import {
  actionsDocuments,
  enregistrerActionsDocuments,
  type ActionsDocumentsModule,
  type ContexteDocument,
  type GenreDocument,
} from './actionsDocuments';
import { actionsCsv } from './actionsCsv';
import { composerDocument } from './composer';
import type { DescriptionDocument, Orientation } from './description';
import { messageErreurImpression, messageImpression } from './messagesModule';
import { baseNomFichier, nomFichierPdf } from './nomsFichiers';
import { imprimerDocument } from './operationsPdf';
import { memoriserOrientation, orientationMemorisee } from './orientations';
import { ouvrirVisionneuse } from './ouvrirVisionneuse';
import { lireReglagesTableau } from './reglagesTableau';
import { MESSAGE_WHATSAPP, resumeWhatsApp } from './resumeWhatsApp';

function construire(ctx: ContexteDocument, genre: GenreDocument, fiches: readonly Fiche[], titre: string) {
  return (orientation: Orientation): DescriptionDocument =>
    composerDocument({
      module: ctx.module,
      fiches,
      titre,
      orientation,
      genre,
      structure: ctx.structure,
      reglages: lireReglagesTableau(ctx.module.id),
    });
}

export const actionsDocumentsModule: ActionsDocumentsModule = {
  apercu(ctx, genre, fiches, titre) {
    // The records as they are now: later changes on screen do not alter the open document.
    const cibles = [...fiches];
    const base = baseNomFichier(ctx.module, genre);
    const uneFiche = genre !== 'vierge' && cibles.length === 1;
    ouvrirVisionneuse({
      orientation: orientationMemorisee(genre),
      construire: construire(ctx, genre, cibles, titre),
      base,
      nomFichierEnregistrement: (o) => nomFichierPdf(base, o),
      orientationChoisie: (o) => memoriserOrientation(genre, o),
      partager: uneFiche
        ? async (statut) => {
            const r = await ouvrirWhatsApp(resumeWhatsApp(ctx.module, cibles[0], ctx.structure.nomOrganisme, ctx.devise));
            statut(r.ok ? MESSAGE_WHATSAPP : r.message);
          }
        : undefined,
    });
  },

  imprimer(ctx, genre, fiches, titre) {
    const orientation = orientationMemorisee(genre);
    const description = construire(ctx, genre, [...fiches], titre)(orientation);
    void imprimerDocument(description).then(
      (r) => ctx.message(messageImpression(r.ok, r.message, orientation)),
      (e: unknown) => ctx.message(messageErreurImpression(e)),
    );
  },

  partagerWhatsApp(ctx, texte) {
    void ouvrirWhatsApp(texte).then((r) => {
      if (!r.ok) ctx.message(r.message);
    });
  },
};

// Other features may have registered their own entries already: keep them.
enregistrerActionsDocuments({ ...actionsDocuments(), ...actionsDocumentsModule, ...actionsCsv });
