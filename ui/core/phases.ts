// Named phases of a long task on the page's performance timeline, so that a profile (or the
// benchmarks) can tell where its time goes. Phases are marked only while such a task runs (the
// same code also serves single saves), and cleared when it ends; an observer has had them by then.

let suivies = 0;

/** Marks phases from now until `fin()` is called; the entries of the given prefixes are then cleared. */
export function suivrePhases(...prefixes: string[]): { fin(): void } {
  suivies++;
  let fini = false;
  return {
    fin() {
      if (fini) return;
      fini = true;
      suivies--;
      const noms = new Set(performance.getEntriesByType('measure').map((e) => e.name));
      for (const nom of noms) if (prefixes.some((p) => nom.startsWith(p))) performance.clearMeasures(nom);
    },
  };
}

/** Marks the phase `nom` from `debut` (a performance.now() value) to now, while phases are followed; returns now. */
export function finPhase(nom: string, debut: number): number {
  const fin = performance.now();
  if (suivies > 0) performance.measure(nom, { start: debut, end: fin });
  return fin;
}
