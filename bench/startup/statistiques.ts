// Median and spread of a series of timings, printed as one line.
export function resumer(nom: string, valeurs: number[]): string {
  const tri = [...valeurs].sort((a, b) => a - b);
  const q = (p: number) => tri[Math.min(tri.length - 1, Math.floor(p * (tri.length - 1)))];
  return `${nom.padEnd(46)} médiane ${q(0.5).toFixed(0).padStart(5)} ms   min ${tri[0].toFixed(0).padStart(5)} ms   p90 ${q(0.9).toFixed(0).padStart(5)} ms   (n=${tri.length})`;
}
