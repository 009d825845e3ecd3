// Version texts ("2.1.0", "v2.2"): compared part by part as numbers.

/** Positive when a is higher, negative when lower, 0 when equal ("v" prefix ignored, missing or unreadable parts count 0). */
export function comparerVersions(a: string, b: string): number {
  const parties = (v: string) => {
    const p = v.trim().replace(/^v/i, '').split('.');
    return [0, 1, 2].map((i) => {
      const n = parseInt(p[i] ?? '', 10);
      return Number.isFinite(n) ? n : 0;
    });
  };
  const pa = parties(a);
  const pb = parties(b);
  for (let i = 0; i < 3; i += 1) if (pa[i] !== pb[i]) return pa[i] < pb[i] ? -1 : 1;
  return 0;
}
