// The audit journal: append-only entries chained by SHA-256.
import { nouvelUuid } from '../core/aleatoire';
import { base, type EntreeJournal } from '../core/base';
import { sha256Hex, sha256HexSync } from '../core/empreinte';

export type { EntreeJournal };

/** The previous hash of the very first entry. */
export const HASH_INITIAL = '0'.repeat(64);
export const NOMBRE_ENTREES_RECENTES = 80;

/** A burst of appends within this window of the last timestamp is stamped just after it. */
const TOLERANCE_RAFALE_MS = 1000;

/** The hashed text: previous hash, time, user, action, target and details joined by "|". */
export function texteEmpreinte(
  hashPrecedent: unknown,
  horodatage: unknown,
  utilisateur: unknown,
  action: unknown,
  cible: unknown,
  details: unknown,
): string {
  return [hashPrecedent, horodatage, utilisateur, action, cible, details].map((v) => String(v)).join('|');
}

/**
 * The time of a new entry. The chain is walked in timestamp order, so two entries must not share
 * a millisecond: an append that lands on or just before the latest timestamp takes the next
 * millisecond. A clock set back by more than that keeps its own time (verification then shows it).
 */
function horodatageSuivant(dernier: string | undefined, maintenant: Date): string {
  const ms = maintenant.getTime();
  const dernierMs = dernier === undefined ? NaN : Date.parse(dernier);
  if (Number.isFinite(dernierMs) && ms <= dernierMs && dernierMs - ms < TOLERANCE_RAFALE_MS) {
    return new Date(dernierMs + 1).toISOString();
  }
  return maintenant.toISOString();
}

/**
 * Appends one entry chained to the entry with the latest timestamp. Runs inside the caller's
 * read-write transaction when there is one (it must include `journal`), so that a failing append
 * fails the caller's whole change; otherwise in its own. Either way the read of the previous
 * hash and the write are one step with respect to any other append.
 */
export async function ajouterEntreeJournal(
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  const db = base();
  return db.transaction('rw', db.journal, async () => {
    const dernier = await db.journal.orderBy('horodatage').last();
    const hashPrecedent = dernier?.hash_courant ?? HASH_INITIAL;
    const horodatage = horodatageSuivant(dernier?.horodatage, new Date());
    const entree: EntreeJournal = {
      id: nouvelUuid(),
      horodatage,
      utilisateur,
      action,
      cible,
      details,
      hash_precedent: hashPrecedent,
      // The synchronous digest keeps the transaction alive (an awaited Web Crypto call would let it commit).
      hash_courant: sha256HexSync(texteEmpreinte(hashPrecedent, horodatage, utilisateur, action, cible, details)),
    };
    await db.journal.add(entree);
    return entree;
  });
}

export type ResultatVerification =
  | { intact: true; total: number }
  | { intact: false; total: number; anomalieIndex: number };

/** Walks the whole journal in chain order and reports the first entry whose link or hash is wrong. */
export async function verifierChaineJournal(): Promise<ResultatVerification> {
  const entrees = await base().journal.orderBy('horodatage').toArray();
  const total = entrees.length;
  let attendu = HASH_INITIAL;
  for (let i = 0; i < total; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu) return { intact: false, total, anomalieIndex: i };
    const recalcule = await sha256Hex(
      texteEmpreinte(e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details),
    );
    if (recalcule !== e.hash_courant) return { intact: false, total, anomalieIndex: i };
    attendu = e.hash_courant;
  }
  return { intact: true, total };
}

/** The most recent entries, newest first. */
export async function lireDernieresEntreesJournal(nombre: number = NOMBRE_ENTREES_RECENTES): Promise<EntreeJournal[]> {
  return base().journal.orderBy('horodatage').reverse().limit(nombre).toArray();
}
