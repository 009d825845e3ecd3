// A field that keeps digits only, six at most (PIN, invitation code), whatever is typed or pasted.
import { filtrerPin } from '../../security/compte';
import type { JSX } from 'preact';

type Proprietes = Omit<JSX.InputHTMLAttributes<HTMLInputElement>, 'value' | 'onInput'> & {
  valeur: string;
  surSaisie(valeur: string): void;
};

export function SaisieChiffres({ valeur, surSaisie, ...autres }: Proprietes) {
  return (
    <input
      inputMode="numeric"
      {...autres}
      value={valeur}
      onInput={(e) => {
        const champ = e.currentTarget;
        const filtre = filtrerPin(champ.value);
        champ.value = filtre;
        surSaisie(filtre);
      }}
    />
  );
}
