// Document, CSV and WhatsApp actions of the module screen. The document, CSV and
// sharing features register them here; until then the screen leaves their buttons out.
import type { DescripteurModule } from '../core/catalogue';
import type { Fiche } from '../core/fiche';
import type { Structure } from '../core/structure';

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
  exporterCsv?(ctx: ContexteDocument, fiches: readonly Fiche[]): void;
  /** Imports a chosen file; resolves when the records are saved so the list can reload. */
  importerCsv?(ctx: ContexteDocument, fichier: File): Promise<void>;
  partagerWhatsApp?(ctx: ContexteDocument, texte: string): void;
}

let actions: ActionsDocumentsModule | null = null;

export function enregistrerActionsDocuments(a: ActionsDocumentsModule | null): void {
  actions = a;
}

export function actionsDocuments(): ActionsDocumentsModule | null {
  return actions;
}
