// Where the conflict dialog finds how to settle a Wi-Fi conflict: the collaborator's session
// plugs its settling in while it is open.
import type { Conflit } from '../core/conflitsEnAttente';

export type ChoixConflit = 'local' | 'distant';

export interface IssueResolution {
  ok: boolean;
  message: string;
}

export type ResolveurWifi = (conflit: Conflit, choix: ChoixConflit) => Promise<IssueResolution>;

let resolveur: ResolveurWifi | null = null;

/** The collaborator's session plugs its resolver in (null: out). */
export function definirResolveurWifi(fn: ResolveurWifi | null): void {
  resolveur = fn;
}

export function resolveurWifi(): ResolveurWifi | null {
  return resolveur;
}
