// Form display settings (field height and label gap), per device class and per account.
import { ecrireCle, lireCle } from '../../core/stockage';

export interface ReglagesFormulaire {
  hauteurChampPx: number;
  espacementLibellePx: number;
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

export const CLE_FORM = 'mavelo-form-affichage';
export const CLE_FORM_TELEPHONE = 'mavelo-form-affichage-android';

const HAUTEUR = { min: 40, max: 56 };
const ESPACEMENT = { min: 2, max: 16 };
const DEFAUT_TELEPHONE = { hauteur: 40, espacement: 2 };
const DEFAUT_AUTRE = { hauteur: 44, espacement: 8 };

export const cleGlobale = (telephone: boolean) => (telephone ? CLE_FORM_TELEPHONE : CLE_FORM);
const cleCompte = (telephone: boolean, compteId: string) => `${cleGlobale(telephone)}-${compteId}`;

export function reglagesParDefaut(telephone: boolean): ReglagesFormulaire {
  const d = telephone ? DEFAUT_TELEPHONE : DEFAUT_AUTRE;
  return { hauteurChampPx: d.hauteur, espacementLibellePx: d.espacement, personnaliseParUtilisateur: false, versionSchema: 2 };
}

function borner(v: unknown, min: number, max: number, defaut: number): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  if (!Number.isFinite(n)) return defaut;
  return Math.min(max, Math.max(min, Math.round(n)));
}

export function bornerReglages(r: Partial<Record<keyof ReglagesFormulaire, unknown>>, telephone: boolean): ReglagesFormulaire {
  const d = reglagesParDefaut(telephone);
  return {
    hauteurChampPx: borner(r.hauteurChampPx, HAUTEUR.min, HAUTEUR.max, d.hauteurChampPx),
    espacementLibellePx: borner(r.espacementLibellePx, ESPACEMENT.min, ESPACEMENT.max, d.espacementLibellePx),
    personnaliseParUtilisateur: r.personnaliseParUtilisateur === true,
    versionSchema: 2,
  };
}

function ecrire(telephone: boolean, compteId: string | null | undefined, r: ReglagesFormulaire): void {
  const texte = JSON.stringify(r);
  ecrireCle('local', cleGlobale(telephone), texte);
  if (compteId) ecrireCle('local', cleCompte(telephone, compteId), texte);
}

export function lireReglagesFormulaire(telephone: boolean, compteId?: string | null): ReglagesFormulaire {
  try {
    const brut = (compteId ? lireCle('local', cleCompte(telephone, compteId)) : null) ?? lireCle('local', cleGlobale(telephone));
    if (brut === null) return reglagesParDefaut(telephone);
    const stocke: unknown = JSON.parse(brut);
    if (!stocke || typeof stocke !== 'object') return reglagesParDefaut(telephone);
    const r = bornerReglages(stocke as Record<string, unknown>, telephone);
    // Older phone installs stored the desktop sizes; move them to the phone sizes
    // unless the user chose them.
    if (telephone && !r.personnaliseParUtilisateur && r.hauteurChampPx === 44 && r.espacementLibellePx === 8) {
      const migre = reglagesParDefaut(true);
      ecrire(true, compteId, migre);
      return migre;
    }
    return r;
  } catch {
    return reglagesParDefaut(telephone);
  }
}

function personnalisationStockee(telephone: boolean, compteId?: string | null): boolean {
  try {
    const brut = (compteId ? lireCle('local', cleCompte(telephone, compteId)) : null) ?? lireCle('local', cleGlobale(telephone));
    if (brut === null) return false;
    const v: unknown = JSON.parse(brut);
    return !!v && typeof v === 'object' && (v as { personnaliseParUtilisateur?: unknown }).personnaliseParUtilisateur === true;
  } catch {
    return false;
  }
}

/** Clamps, sets the two style properties and stores the settings. */
export function appliquerReglagesFormulaire(
  reglages: Pick<ReglagesFormulaire, 'hauteurChampPx' | 'espacementLibellePx'>,
  telephone: boolean,
  compteId?: string | null,
  racine?: HTMLElement,
): ReglagesFormulaire {
  const r = bornerReglages({ ...reglages, personnaliseParUtilisateur: personnalisationStockee(telephone, compteId) }, telephone);
  const el = racine ?? globalThis.document?.documentElement;
  el?.style.setProperty('--mavelo-field-height', `${r.hauteurChampPx}px`);
  el?.style.setProperty('--mavelo-label-gap', `${r.espacementLibellePx}px`);
  ecrire(telephone, compteId, r);
  return r;
}
