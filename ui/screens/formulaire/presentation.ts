// Everything a form shows around one input, computed once per form for all its fields.
import { libellesChamps } from '../../core/libellesChamps';
import { compatibleDemiColonne } from './demiColonne';
import { hintChamp, largeurLibelleEm, placeholderChamp } from './libelles';
import type { ChampDecrit } from './typesChamp';

export interface PresentationChamp {
  cle: string;
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
}

export function presentationChamps(champs: readonly ChampDecrit[], devise: string): PresentationChamp[] {
  const libelles = libellesChamps(champs, devise);
  return champs.map((c, i) => {
    const { base, label } = libelles[i];
    const hint = hintChamp(c, label);
    const largeur = largeurLibelleEm(label, Boolean(c.obligatoire));
    return {
      cle: c.cle,
      label,
      labelComplet: c.libelle,
      placeholder: placeholderChamp(c, base),
      hint,
      tooltip: `${c.libelle} — ${hint}`,
      largeurEmEstimee: largeur,
      compatibleDemiColonne: compatibleDemiColonne(c, largeur),
    };
  });
}

// The record sheet takes its labels from here with the rest of the form's presentation.
export { libellesFormulaire } from '../../core/libellesChamps';
