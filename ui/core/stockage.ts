// Browser storage, read defensively: a missing or unreadable value gives null and a
// failing write is ignored (private mode, quota, storage switched off...).

export type Zone = 'local' | 'session';

function zone(z: Zone): Storage | null {
  try {
    return z === 'local' ? (globalThis.localStorage ?? null) : (globalThis.sessionStorage ?? null);
  } catch {
    return null;
  }
}

export function lireCle(z: Zone, cle: string): string | null {
  try {
    return zone(z)?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

/** Returns whether the value was stored. */
export function ecrireCle(z: Zone, cle: string, valeur: string): boolean {
  try {
    const s = zone(z);
    if (!s) return false;
    s.setItem(cle, valeur);
    return true;
  } catch {
    return false;
  }
}

export function effacerCle(z: Zone, cle: string): void {
  try {
    zone(z)?.removeItem(cle);
  } catch {
    // ignored: nothing more can be done
  }
}
