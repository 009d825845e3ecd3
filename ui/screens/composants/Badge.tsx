// A coloured status badge (full text, or the short word with the full text as tooltip).
import { couleurStatut, motStatutCourt } from '../../core/statuts';

export function BadgeStatut({ texte, court = false }: { texte: string; court?: boolean }) {
  const couleur = couleurStatut(texte) ?? 'bleu';
  return (
    <span class={`mavelo-badge mavelo-badge-${couleur}`} title={court ? texte : undefined}>
      {court ? motStatutCourt(texte) : texte}
    </span>
  );
}
