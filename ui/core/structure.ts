// The organisation's identity printed on documents, always read laid over its defaults.
import { paysParCode, type Pays } from './pays';

export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
  [autre: string]: unknown;
}

export const VILLE_SIGNATURE_DEFAUT = 'Brazzaville';

/** Top-right text of documents for a country: its name, a line break, then the currency. */
export function mentionsPourPays(p: Pays): string {
  return `${p.nom}\nDevise : ${p.deviseAffichee} (${p.devise})`;
}

export function structureParDefaut(): Structure {
  const pays = paysParCode('CG');
  return {
    nomOrganisme: 'Mon Entreprise',
    niveaux: [],
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: mentionsPourPays(pays),
    villeSignature: VILLE_SIGNATURE_DEFAUT,
    signataireTitre: '',
    signataireNom: '',
    signataireFonction: 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

/** Choosing a country sets its code, its displayed currency and the top-right mention. */
export function structurePourPays(structure: Structure, code: string): Structure {
  const pays = paysParCode(code);
  return { ...structure, paysCode: pays.code, devise: pays.deviseAffichee, mentionsDroite: mentionsPourPays(pays) };
}

/**
 * A stored value laid over the defaults field by field. A field of the wrong kind keeps its
 * default; unknown fields are kept; anything that is not an object gives the defaults.
 */
export function structureAvecDefauts(valeur: unknown): Structure {
  const defauts = structureParDefaut();
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return defauts;
  const resultat: Structure = { ...defauts };
  for (const [cle, v] of Object.entries(valeur as Record<string, unknown>)) {
    if (v === undefined) continue;
    const defaut = (defauts as Record<string, unknown>)[cle];
    if (cle === 'niveaux') {
      if (Array.isArray(v)) resultat.niveaux = v.map((x) => String(x));
    } else if (cle.endsWith('DataUrl')) {
      if (typeof v === 'string') resultat[cle] = v;
    } else if (defaut === undefined || typeof defaut === typeof v) {
      resultat[cle] = v;
    }
  }
  return resultat;
}
