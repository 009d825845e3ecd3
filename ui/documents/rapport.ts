// The description of a report that a screen lays out as pairs and one table (summary,
// team sheet): the organisation's identity and today's date are added here.
import type { Alignement } from '../core/affichage';
import { aujourdhui } from '../core/dates';
import type { Structure } from '../core/structure';
import type { DescriptionDocument, Orientation } from './description';

export interface ContenuRapport {
  titre: string;
  sousTitre?: string;
  reference?: string;
  paires?: readonly { libelle: string; valeur: string }[];
  enTetes: readonly string[];
  alignements?: readonly Alignement[];
  lignes: readonly (readonly string[])[];
  ligneTotal?: readonly string[];
  signable: boolean;
}

export function descriptionRapport(
  contenu: ContenuRapport,
  structure: Structure,
  orientation: Orientation,
  maintenant?: Date,
): DescriptionDocument {
  const d: DescriptionDocument = {
    titre: contenu.titre,
    dateDocument: aujourdhui(maintenant),
    structure,
    orientation,
    typeDocument: 'liste',
    pairesFiche: (contenu.paires ?? []).map((p) => ({ libelle: p.libelle, valeur: p.valeur, estMontant: false, pleineLargeur: false })),
    entetes: [...contenu.enTetes],
    lignes: contenu.lignes.map((l) => [...l]),
    signable: contenu.signable,
  };
  if (contenu.sousTitre) d.sousTitre = contenu.sousTitre;
  if (contenu.reference) d.reference = contenu.reference;
  if (contenu.alignements) d.alignements = [...contenu.alignements];
  if (contenu.ligneTotal && contenu.ligneTotal.length > 0) d.ligneTotaux = [...contenu.ligneTotal];
  return d;
}
