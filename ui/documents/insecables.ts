// Values a document never breaks across two lines: a date cut as "05/01/2" over "027" reads as
// another date. Narrow cells may break any other text anywhere.

/** A date as the registers write it (DD/MM/YYYY), alone in its cell. */
const DATE = /^\s*\d{2}\/\d{2}\/\d{4}\s*$/;

/** True when the value must stay on one line (the cell then takes its width). */
export function resteSurUneLigne(valeur: unknown): boolean {
  return typeof valeur === 'string' && DATE.test(valeur);
}

/** The class a cell or value block takes for such a value, or undefined. */
export const classeInsecable = (valeur: unknown): string | undefined => (resteSurUneLigne(valeur) ? 'mavelo-a4-insecable' : undefined);
