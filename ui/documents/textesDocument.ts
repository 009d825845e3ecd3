// Texts every rendering of a document prints the same way.
import type { Structure } from '../core/structure';
import type { DescriptionDocument } from './description';

export const VILLE_VIDE = '________';
export const FONCTION_DEFAUT = 'Le Responsable';
export const TEXTE_SIGNATURE_IMPORTEE = 'Signature importée';
export const TEXTE_SIGNATURE_MANUSCRITE = 'Signature et cachet';

export const titreMajuscules = (titre: string): string => titre.toLocaleUpperCase('fr-FR');

export function ligneFaitA(structure: Structure, date: string): string {
  const ville = String(structure.villeSignature ?? '').trim() || VILLE_VIDE;
  return `Fait à ${ville}, le ${date}`;
}

export function fonctionSignataire(structure: Structure): string {
  return String(structure.signataireFonction ?? '').trim() || FONCTION_DEFAUT;
}

/** Title and name of the signatory joined by a space, empty parts skipped. */
export function nomSignataire(structure: Structure): string {
  return [structure.signataireTitre, structure.signataireNom]
    .map((t) => String(t ?? '').trim())
    .filter((t) => t !== '')
    .join(' ');
}

/** Only embedded raster images are printed: a visual that is anything else counts as absent. */
const IMAGE_IMPRIMABLE = /^data:image\/(png|jpe?g);base64,/i;

function visuel(actif: unknown, image: unknown): string | null {
  return actif === true && typeof image === 'string' && IMAGE_IMPRIMABLE.test(image) ? image : null;
}

export interface Visuels {
  logo: string | null;
  signature: string | null;
  cachet: string | null;
}

/** The visuals to print: each only when its switch is on and its image present. */
export function visuelsImprimes(structure: Structure): Visuels {
  return {
    logo: visuel(structure.afficherLogo, structure.logoDataUrl),
    signature: visuel(structure.apposerSignature, structure.signatureDataUrl),
    cachet: visuel(structure.apposerCachet, structure.cachetDataUrl),
  };
}

/** Organisation name then its non-empty levels. */
export function lignesOrganisme(structure: Structure): string[] {
  const niveaux = Array.isArray(structure.niveaux) ? structure.niveaux : [];
  return [structure.nomOrganisme, ...niveaux].map((t) => String(t ?? '')).filter((t) => t.trim() !== '');
}

/** Right-hand header lines: mentions, reference and date, empty ones skipped. */
export function lignesMentions(d: Pick<DescriptionDocument, 'structure' | 'reference' | 'dateDocument'>, date: string): string[] {
  const lignes: string[] = [];
  const mentions = String(d.structure.mentionsDroite ?? '');
  if (mentions.trim() !== '') lignes.push(mentions);
  if (d.reference) lignes.push(`Réf. : ${d.reference}`);
  if (date) lignes.push(`Date : ${date}`);
  return lignes;
}
