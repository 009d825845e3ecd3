// Supported countries with their dialling codes and currencies.

export interface Pays {
  readonly nom: string;
  readonly code: string;
  readonly indicatif: string;
  readonly devise: string;
  readonly deviseAffichee: string;
}

const pays = (nom: string, code: string, indicatif: string, devise: string, deviseAffichee: string): Pays => ({
  nom,
  code,
  indicatif,
  devise,
  deviseAffichee,
});

export const PAYS: readonly Pays[] = [
  pays('Cameroun', 'CM', '+237', 'XAF', 'FCFA'),
  pays('République centrafricaine', 'CF', '+236', 'XAF', 'FCFA'),
  pays('République du Congo', 'CG', '+242', 'XAF', 'FCFA'),
  pays('Gabon', 'GA', '+241', 'XAF', 'FCFA'),
  pays('Tchad', 'TD', '+235', 'XAF', 'FCFA'),
  pays('Bénin', 'BJ', '+229', 'XOF', 'FCFA'),
  pays('Burkina Faso', 'BF', '+226', 'XOF', 'FCFA'),
  pays("Côte d'Ivoire", 'CI', '+225', 'XOF', 'FCFA'),
  pays('Mali', 'ML', '+223', 'XOF', 'FCFA'),
  pays('Niger', 'NE', '+227', 'XOF', 'FCFA'),
  pays('Sénégal', 'SN', '+221', 'XOF', 'FCFA'),
  pays('Togo', 'TG', '+228', 'XOF', 'FCFA'),
  pays('République démocratique du Congo', 'CD', '+243', 'CDF', 'CDF'),
];

export const CODE_PAYS_DEFAUT = 'CG';

/** The entry with that code, or the Republic of the Congo when none matches. */
export function paysParCode(code: unknown): Pays {
  return PAYS.find((p) => p.code === code) ?? (PAYS.find((p) => p.code === CODE_PAYS_DEFAUT) as Pays);
}

/** How a country picker shows an entry, e.g. "République du Congo (+242 — FCFA)". */
export function libellePays(p: Pays): string {
  return `${p.nom} (${p.indicatif} — ${p.deviseAffichee})`;
}

/**
 * An international number written in digits only (as WhatsApp links take it) shown the
 * way people read it: "242060000000" → "+242 060 000 000". The dialling code is the
 * longest one of the list that starts the number; the rest is grouped by three.
 */
export function numeroInternationalAffiche(chiffres: string): string {
  const seuls = chiffres.replace(/\D/g, '');
  const indicatif = PAYS.map((p) => p.indicatif.replace(/\D/g, ''))
    .filter((i) => seuls.startsWith(i) && seuls.length > i.length)
    .sort((a, b) => b.length - a.length)[0];
  if (seuls === '') return '';
  const groupes = (indicatif ? seuls.slice(indicatif.length) : seuls).match(/\d{1,3}/g) ?? [];
  return indicatif ? `+${indicatif} ${groupes.join(' ')}` : `+${groupes.join(' ')}`;
}
