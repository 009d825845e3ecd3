// The buttons a record offers: on its sheet, and in a phone row's action sheet.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import type { Permissions } from '../../core/droits';
import type { ActionsDocumentsModule, ContexteDocument } from '../../documents/actionsDocuments';
import { MESSAGE_WHATSAPP, resumeWhatsApp } from '../../documents/resumeWhatsApp';
import type { ActionLigne } from './Dialogues';
import type { BoutonFiche } from './FicheDetail';
import { referenceFiche } from '../../core/referenceFiche';

export interface ContexteActionsFiche {
  module: DescripteurModule;
  droits: Pick<Permissions, 'peutEcrire' | 'peutSupprimer'>;
  docs: ActionsDocumentsModule | null;
  ctxDoc: ContexteDocument;
  nomOrganisme: string;
  devise: string;
  ouvrirFiche(f: Fiche): void;
  ouvrirEdition(f: Fiche): void;
  demanderSuppression(fiches: Fiche[], libelle: string): void;
}

export function boutonsFiche(c: ContexteActionsFiche, f: Fiche): BoutonFiche[] {
  const { module, droits, docs, ctxDoc } = c;
  const actions: BoutonFiche[] = [];
  if (droits.peutSupprimer)
    actions.push({
      texte: 'Supprimer',
      icone: 'corbeille',
      genre: 'danger',
      action: () => c.demanderSuppression([f], `cette fiche (${module.objetCentral})`),
    });
  if (droits.peutEcrire) actions.push({ texte: 'Modifier', icone: 'crayon', action: () => c.ouvrirEdition(f) });
  if (docs?.partagerWhatsApp) {
    const partager = docs.partagerWhatsApp;
    actions.push({
      texte: 'WhatsApp',
      icone: 'partage',
      action: () => {
        partager(ctxDoc, resumeWhatsApp(module, f, c.nomOrganisme, c.devise));
        ctxDoc.message(MESSAGE_WHATSAPP);
      },
    });
  }
  if (docs) {
    actions.push({ texte: 'Imprimer', icone: 'imprimer', action: () => docs.imprimer(ctxDoc, 'fiche', [f], module.objetCentral) });
    actions.push({
      texte: 'Aperçu & PDF A4',
      icone: 'apercu',
      genre: 'primaire',
      action: () => docs.apercu(ctxDoc, 'fiche', [f], module.objetCentral),
    });
  }
  return actions;
}

export function actionsLigne(c: ContexteActionsFiche, f: Fiche): ActionLigne[] {
  const { module, droits, docs, ctxDoc } = c;
  return [
    { texte: 'Ouvrir la fiche détaillée', icone: 'apercu', action: () => c.ouvrirFiche(f) },
    ...(droits.peutEcrire ? [{ texte: "Modifier l'enregistrement", icone: 'crayon', action: () => c.ouvrirEdition(f) }] : []),
    ...(docs
      ? [
          { texte: 'Aperçu & PDF A4', icone: 'apercu', action: () => docs.apercu(ctxDoc, 'fiche', [f], module.objetCentral) },
          { texte: 'Imprimer A4', icone: 'imprimer', action: () => docs.imprimer(ctxDoc, 'fiche', [f], module.objetCentral) },
        ]
      : []),
    ...(droits.peutSupprimer
      ? [{ texte: 'Supprimer', icone: 'corbeille', danger: true, action: () => c.demanderSuppression([f], referenceFiche(module, f)) }]
      : []),
  ];
}
