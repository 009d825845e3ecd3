// Document, CSV and WhatsApp actions of the module screen. The document, CSV and
// sharing features register them here; until then the screen leaves their buttons out.
import type { DescripteurModule } from '../core/catalogue';
import type { Fiche } from '../core/fiche';
import type { Structure } from '../core/structure';
import type { DestinationImport } from './csvImport';

export type GenreDocument = 'liste' | 'fiche' | 'vierge';

export interface ContexteDocument {
  module: DescripteurModule;
  structure: Structure;
  devise: string;
  /** Where the action reports its outcome (the screen's message panel). */
  message(texte: string): void;
}

export interface ActionsDocumentsModule {
  apercu(ctx: ContexteDocument, genre: GenreDocument, fiches: readonly Fiche[], titre: string): void;
  imprimer(ctx: ContexteDocument, genre: GenreDocument, fiches: readonly Fiche[], titre: string): void;
  /** Saves the records given (the list as shown) as a CSV file; resolves once the host has answered. */
  exporterCsv?(ctx: ContexteDocument, fiches: readonly Fiche[]): Promise<void>;
  /**
   * Imports a chosen file, each row saved through `destination`; resolves once the records are
   * saved and the count is shown, with their number, or null when the file gave no row to save.
   */
  importerCsv?(ctx: ContexteDocument, fichier: Blob, destination: DestinationImport): Promise<number | null>;
  partagerWhatsApp?(ctx: ContexteDocument, texte: string): void;
}

let actions: ActionsDocumentsModule | null = null;

export function enregistrerActionsDocuments(a: ActionsDocumentsModule | null): void {
  actions = a;
}

export function actionsDocuments(): ActionsDocumentsModule | null {
  return actions;
}
