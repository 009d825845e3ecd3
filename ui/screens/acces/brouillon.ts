// Draft of the owner set-up form, kept across reloads. The PIN is never written here.
import { ecrireCle, effacerCle, lireCle } from '../../core/stockage';

export const CLE_BROUILLON = 'mavelo-assistant-draft-v1';

export interface BrouillonInitialisation {
  etape: number;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

const CHAMPS_TEXTE = ['identifiant', 'nomOrganisme', 'paysCode', 'villeSignature', 'signataireNom', 'signataireFonction'] as const;

/** What the stored draft holds of the right type; the rest keeps the given defaults. */
export function lireBrouillon(defauts: BrouillonInitialisation): BrouillonInitialisation {
  const resultat = { ...defauts };
  try {
    const brut = lireCle('local', CLE_BROUILLON);
    if (brut === null) return resultat;
    const v: unknown = JSON.parse(brut);
    if (!v || typeof v !== 'object') return resultat;
    const o = v as Record<string, unknown>;
    if (typeof o.etape === 'number' && Number.isFinite(o.etape)) resultat.etape = o.etape;
    for (const cle of CHAMPS_TEXTE) if (typeof o[cle] === 'string') resultat[cle] = o[cle] as string;
  } catch {
    // an unreadable draft is simply not used
  }
  return resultat;
}

export function ecrireBrouillon(b: BrouillonInitialisation): void {
  const { etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction } = b;
  ecrireCle(
    'local',
    CLE_BROUILLON,
    JSON.stringify({ etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction }),
  );
}

export function effacerBrouillon(): void {
  effacerCle('local', CLE_BROUILLON);
}
