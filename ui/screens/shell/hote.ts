// Whether the page runs inside a native host (the desktop window or the Android app).
export function dansHoteNatif(w: Window = window): boolean {
  const g = w as unknown as Record<string, unknown>;
  const hote = g.__MAVELO_HOST__ as { invoke?: unknown } | undefined;
  if (hote && typeof hote.invoke === 'function') return true;
  return g.MaveloNative !== undefined && g.MaveloNative !== null;
}
