// Everything a form shows around one input, computed once per form for all its fields.
import type { ChampDecrit } from './typesChamp';
import {
  champMontant,
  hintChamp,
  largeurLibelleEm,
  libelleSansDevise,
  placeholderChamp,
} from './libelles';
import { compatibleDemiColonne } from './demiColonne';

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

const sansDevise = (libelle: string): string =>
  libelle.replace(/\s*\(\s*(?:f\s*cfa|fcfa|xaf|xof|cdf|usd|eur)\s*\)/gi, ' ').replace(/\s+/g, ' ').trim();

export function presentationChamps(champs: readonly ChampDecrit[], devise: string): PresentationChamp[] {
  const suffixe = (c: ChampDecrit): string => (champMontant(c) ? ` (${devise})` : '');
  const bases = champs.map((c) => libelleSansDevise(c));
  const labels = champs.map((c, i) => bases[i] + suffixe(c));
  // Two fields ending with the same label would be indistinguishable: both fall back on
  // their catalogue wording.
  const compte = new Map<string, number>();
  for (const l of labels) compte.set(l.toLowerCase(), (compte.get(l.toLowerCase()) ?? 0) + 1);
  champs.forEach((c, i) => {
    if ((compte.get(labels[i].toLowerCase()) ?? 0) > 1) {
      bases[i] = sansDevise(c.libelle) || c.libelle;
      labels[i] = bases[i] + suffixe(c);
    }
  });
  return champs.map((c, i) => {
    const label = labels[i];
    const hint = hintChamp(c, label);
    const largeur = largeurLibelleEm(label, Boolean(c.obligatoire));
    return {
      cle: c.cle,
      label,
      labelComplet: c.libelle,
      placeholder: placeholderChamp(c, bases[i]),
      hint,
      tooltip: `${c.libelle} — ${hint}`,
      largeurEmEstimee: largeur,
      compatibleDemiColonne: compatibleDemiColonne(c, largeur),
    };
  });
}

/** Form label of each field key of a module, as documents and the record sheet head them. */
export function libellesFormulaire(champs: readonly ChampDecrit[], devise: string): Map<string, string> {
  return new Map(presentationChamps(champs, devise).map((p) => [p.cle, p.label]));
}
