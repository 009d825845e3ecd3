// The settings screen's own texts.
export const MSG_IDENTITE_ENREGISTREE = 'Identité et préférences documentaires enregistrées.';
export const MSG_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
export const MSG_RETOUR_MANUSCRIT = 'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';
export const MSG_ORIENTATIONS_RETABLIES =
  'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

export const messageExemplesCrees = (n: number): string => `${n} exemples créés.`;
export const messageExemplesSupprimes = (n: number): string => `${n} exemples supprimés (vos fiches réelles sont préservées).`;
