// Median and spread of a series of timings, printed as one line.
export function resumer(nom: string, valeurs: number[]): string {
  const tri = [...valeurs].sort((a, b) => a - b);
  const q = (p: number) => tri[Math.min(tri.length - 1, Math.floor(p * (tri.length - 1)))];
  return `${nom.padEnd(46)} médiane ${q(0.5).toFixed(0).padStart(5)} ms   min ${tri[0].toFixed(0).padStart(5)} ms   p90 ${q(0.9).toFixed(0).padStart(5)} ms   (n=${tri.length})`;
}

/** The median of a series (the upper one of an even count). */
export function mediane(valeurs: number[]): number {
  return [...valeurs].sort((a, b) => a - b)[Math.floor(valeurs.length / 2)];
}

/** "×1.23": how many times the median of `a` is that of `b`. */
export function rapport(a: number[], b: number[]): string {
  return `×${(mediane(a) / mediane(b)).toFixed(2)}`;
}
