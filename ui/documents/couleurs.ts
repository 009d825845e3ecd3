// The document palette, shared by the PDF, the print page and the preview.
export const BLEU = '#1D3F91';
export const OR = '#E8A808';
export const TEXTE = '#111318';
export const LIBELLE = '#475569';
export const MENTIONS = '#334155';
export const PIED = '#5A6070';
export const TRAIT_FONCE = '#64748B';
export const TRAIT_CLAIR = '#94A3B8';
export const TRAIT_BOITE = '#CBD5E1';
export const FOND_CLAIR = '#F8FAFC';
export const FOND_MONTANT = '#EEF2FF';
export const FOND_TOTAUX = '#E4E7EC';
export const FOND_JURIDIQUE = '#FFFBEB';
export const BLANC = '#FFFFFF';
/** Share of the stripe drawn in blue; gold fills the rest. */
export const PART_BLEUE_BANDEAU = 0.74;
