// The device's short identifier: shown on the dashboard, printed on the summary report
// and written into sync packets. Drawn once at random and kept in local storage; empty
// when it cannot be kept (the callers then show "Local").
import { ecrireCle, lireCle } from '../core/stockage';

export const CLE_ID_APPAREIL = 'mavelo-appareil-id-court';
const ALPHABET = '23456789ABCDEFGHJKMNPQRSTUVWXYZ';
const FORME = /^CVR-[23456789ABCDEFGHJKMNPQRSTUVWXYZ]{6}$/;

export function formerIdCourt(octets: Uint8Array): string {
  let s = 'CVR-';
  for (let i = 0; i < 6; i += 1) s += ALPHABET[octets[i] % ALPHABET.length];
  return s;
}

let enMemoire: string | null = null;

export function idCourtAppareil(): string {
  if (enMemoire !== null) return enMemoire;
  const stocke = lireCle('local', CLE_ID_APPAREIL);
  if (stocke && FORME.test(stocke)) return (enMemoire = stocke);
  const nouveau = formerIdCourt(globalThis.crypto.getRandomValues(new Uint8Array(6)));
  enMemoire = ecrireCle('local', CLE_ID_APPAREIL, nouveau) ? nouveau : '';
  return enMemoire;
}

/** For tests: forget the value held in memory. */
export function oublierIdCourtEnMemoire(): void {
  enMemoire = null;
}
