// Named phases of a long task on the page's performance timeline, so that a profile (or the
// benchmarks) can tell where its time goes. Entries are cleared when the task ends; an observer
// has had them by then.

/** Marks the phase `nom` from `debut` (a performance.now() value) to now; returns now. */
export function finPhase(nom: string, debut: number): number {
  const fin = performance.now();
  performance.measure(nom, { start: debut, end: fin });
  return fin;
}

/** Clears the timeline's entries of the phases whose names start with one of `prefixes`. */
export function effacerPhases(...prefixes: string[]): void {
  const noms = new Set(performance.getEntriesByType('measure').map((e) => e.name));
  for (const nom of noms) if (prefixes.some((p) => nom.startsWith(p))) performance.clearMeasures(nom);
}
