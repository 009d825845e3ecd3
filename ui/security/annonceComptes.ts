// Accounts changed in one window (revoked, restored, credentials personalised) are announced to
// the application's other open windows in this browser, so that a window signed in with a
// revoked account closes at once instead of at its next lock or reload.
import { base } from '../core/base';
import { compteLu } from './compte';

const CANAL = 'mavelo-comptes';

function canal(): BroadcastChannel | null {
  try {
    return typeof BroadcastChannel === 'function' ? new BroadcastChannel(CANAL) : null;
  } catch {
    return null;
  }
}

/** Tells the other windows that accounts changed; they read the accounts again themselves. */
export function annoncerComptesModifies(): void {
  const c = canal();
  if (!c) return;
  try {
    c.postMessage('comptes');
  } finally {
    c.close();
  }
}

/** Calls `f` each time another window announces a change; returns the function that stops listening. */
export function ecouterComptesModifies(f: () => void): () => void {
  const c = canal();
  if (!c) return () => undefined;
  c.onmessage = () => f();
  return () => c.close();
}

/** Whether the stored account may still hold a session here (it exists and is active). */
export async function compteToujoursActif(compteId: string): Promise<boolean> {
  const compte = compteLu(await base().comptes.get(compteId));
  return compte !== null && compte.actif;
}
