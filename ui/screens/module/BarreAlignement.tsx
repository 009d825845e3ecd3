// The alignment bar over the wide list: target, scope, horizontal, vertical, margins.
import { alignementCellule, type AlignementCelluleDoc, type PorteeAlignement, type ReglagesTableau } from '../../documents/reglagesTableau';

export interface CibleAlignement {
  idFiche: string;
  cle: string;
  /** Row rank from 1 in the listed order; 0 for the header. */
  rang: number;
  libelle: string;
  portee: PorteeAlignement;
}

export function texteCible(c: CibleAlignement | null): string {
  if (!c) return 'Cliquez sur une cellule du tableau';
  return c.rang === 0 ? `En-tête · ${c.libelle}` : `Ligne ${c.rang} · ${c.libelle}`;
}

interface Proprietes {
  reglages: ReglagesTableau;
  cible: CibleAlignement | null;
  typeCible: string;
  surPortee(p: PorteeAlignement): void;
  surChoix(choix: AlignementCelluleDoc): void;
  surReinitialiser(): void;
}

const H: [AlignementCelluleDoc['h'], string][] = [
  ['left', 'Gauche'],
  ['center', 'Centré'],
  ['right', 'Droite'],
];
const V: [AlignementCelluleDoc['v'], string][] = [
  ['top', 'Haut'],
  ['middle', 'Milieu'],
  ['bottom', 'Bas'],
];
const M: [AlignementCelluleDoc['pad'], string][] = [
  ['compact', 'Compact'],
  ['normal', 'Normal'],
  ['confort', 'Confort'],
];

export function BarreAlignement(p: Proprietes) {
  const actuel = p.cible
    ? alignementCellule(p.reglages, p.cible.idFiche, p.cible.cle, p.typeCible)
    : { h: undefined, v: undefined, pad: p.reglages.densiteGlobale };
  const bouton = (actif: boolean, texte: string, action: () => void, desactive = false) => (
    <button
      type="button"
      class={`mavelo-btn mavelo-btn-petit${actif ? ' mavelo-actif' : ''}`}
      aria-pressed={actif}
      disabled={desactive}
      onClick={action}
    >
      {texte}
    </button>
  );
  return (
    <div class="mavelo-barre-alignement" role="toolbar" aria-label="Alignement et espacement des cellules du tableau">
      <span class="mavelo-cible-texte">{texteCible(p.cible)}</span>
      <span class="mavelo-groupe">
        <span>Portée</span>
        {bouton(p.cible?.portee === 'cellule', 'Cellule', () => p.surPortee('cellule'), !p.cible)}
        {bouton(p.cible?.portee === 'colonne', 'Colonne', () => p.surPortee('colonne'), !p.cible)}
      </span>
      <span class="mavelo-groupe">
        <span>Horizontal</span>
        {H.map(([v, t]) => bouton(actuel.h === v, t, () => p.surChoix({ h: v }), !p.cible))}
      </span>
      <span class="mavelo-groupe">
        <span>Vertical</span>
        {V.map(([v, t]) => bouton(actuel.v === v, t, () => p.surChoix({ v }), !p.cible))}
      </span>
      <span class="mavelo-groupe">
        <span>Marges</span>
        {M.map(([v, t]) => bouton(actuel.pad === v, t, () => p.surChoix({ pad: v })))}
      </span>
      <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={p.surReinitialiser}>
        Réinitialiser
      </button>
    </div>
  );
}
