// The audit journal's screen texts and its A4 document.
import { aujourdhui } from '../../core/dates';
import type { Structure } from '../../core/structure';
import type { DescriptionDocument, Orientation } from '../../documents/description';
import type { EntreeJournal, ResultatVerification } from '../../core/journal';

export const TITRE_DOCUMENT_JOURNAL = "Journal d'audit chaîné SHA-256";
export const REFERENCE_JOURNAL = 'AUD-CVR';
export const BASE_FICHIER_JOURNAL = 'Journal-Audit-SHA256-cvr';
export const ENTETES_ECRAN = ['Horodatage UTC', 'Utilisateur', 'Action', 'Cible', 'Empreinte'] as const;
export const ENTETES_DOCUMENT = ['Horodatage UTC', 'Utilisateur', 'Action', 'Cible', 'Empreinte SHA-256'];

/** "2026-03-02T10:15:00.000Z" → "2026-03-02 10:15:00". */
export const horodatageAffiche = (iso: string): string =>
  String(iso ?? '')
    .replace('T', ' ')
    .slice(0, 19);

export function messageVerification(r: ResultatVerification): string {
  return r.intact ? `Chaîne SHA-256 intacte (${r.total} entrées).` : `Anomalie détectée à l'index ${r.anomalieIndex}.`;
}

export function documentJournal(args: {
  entrees: readonly EntreeJournal[];
  structure: Structure;
  orientation: Orientation;
  /** The last verification message shown on the screen, if any. */
  verification: string;
  maintenant?: Date;
}): DescriptionDocument {
  const { entrees } = args;
  return {
    titre: TITRE_DOCUMENT_JOURNAL,
    sousTitre: args.verification || `${entrees.length} opération(s) horodatées et scellées`,
    reference: REFERENCE_JOURNAL,
    dateDocument: aujourdhui(args.maintenant),
    structure: args.structure,
    orientation: args.orientation,
    typeDocument: 'liste',
    entetes: [...ENTETES_DOCUMENT],
    alignements: ENTETES_DOCUMENT.map(() => 'left'),
    lignes: entrees.map((e) => [horodatageAffiche(e.horodatage), e.utilisateur, e.action, e.cible, e.hash_courant.slice(0, 16)]),
    signable: true,
  };
}
