// "que" before a name, as French writes it: "qu'Albertine", "qu'Élodie", "qu'Yves", but
// "que Bernard" and "que Yasmine" (a y before a vowel is heard as a consonant). A name that
// starts with h keeps "que": whether its h is silent cannot be told from the spelling.

const VOYELLE = /^[aeiouàâäéèêëîïôöùûüæœ]/i;
const Y_VOYELLE = /^y[^aeiouàâäéèêëîïôöùûüæœy]/i;

/** Whether "que" loses its e before this word. */
export function elideQue(mot: string): boolean {
  const t = mot.trimStart();
  return VOYELLE.test(t) || Y_VOYELLE.test(t);
}

/** "que " or "qu'" followed by the word. */
export const queDevant = (mot: string): string => (elideQue(mot) ? `qu'${mot.trimStart()}` : `que ${mot}`);
