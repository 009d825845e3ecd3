// The audit journal: append-only entries chained by SHA-256.
import { nouvelUuid } from './aleatoire';
import { base, type EntreeJournal } from './base';
import { sha256Hex, sha256HexSync } from './empreinte';
import { finPhase } from './phases';
import { ecrireParPaquets, PAQUET_ECRITURE } from './tranches';

export type { EntreeJournal };

/** The previous hash of the very first entry. */
export const HASH_INITIAL = '0'.repeat(64);
export const NOMBRE_ENTREES_RECENTES = 80;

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
 * Chain order: ascending timestamps; entries that share a millisecond follow their own links
 * (each names its predecessor's hash). `entrees` must come sorted by timestamp. Within a group of
 * equal timestamps, the entry that names the current expected hash comes first; entries that fit
 * nowhere keep their stored order at the group's end, where verification then reports them.
 */
export function ordonnerChaine(entrees: readonly EntreeJournal[]): EntreeJournal[] {
  const ordre: EntreeJournal[] = [];
  let attendu = HASH_INITIAL;
  for (let debut = 0; debut < entrees.length;) {
    let fin = debut + 1;
    while (fin < entrees.length && entrees[fin].horodatage === entrees[debut].horodatage) fin++;
    const memeInstant = entrees.slice(debut, fin);
    while (memeInstant.length > 0) {
      const suivant = memeInstant.findIndex((e) => e.hash_precedent === attendu);
      const [entree] = memeInstant.splice(Math.max(suivant, 0), 1);
      ordre.push(entree);
      attendu = entree.hash_courant;
    }
    debut = fin;
  }
  return ordre;
}

/** The entry a new one chains to: the latest timestamp, and among equal ones the end of their links. */
async function dernierMaillon(): Promise<EntreeJournal | undefined> {
  const db = base();
  const plusRecente = await db.journal.orderBy('horodatage').last();
  if (!plusRecente) return undefined;
  const memeInstant = await db.journal.where('horodatage').equals(plusRecente.horodatage).toArray();
  if (memeInstant.length === 1) return plusRecente;
  const nommes = new Set(memeInstant.map((e) => e.hash_precedent));
  const fins = memeInstant.filter((e) => !nommes.has(e.hash_courant));
  return fins.length > 0 ? fins[fins.length - 1] : plusRecente;
}

/** What a caller writes in an entry; time, id and hashes are added when it is chained. */
export interface NouvelleEntree {
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
}

function entreeChainee(hashPrecedent: string, { utilisateur, action, cible, details }: NouvelleEntree): EntreeJournal {
  const horodatage = new Date().toISOString();
  return {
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
}

/**
 * Appends one entry, stamped with the current time and chained to the entry with the latest
 * timestamp (a clock set back therefore shows up at verification). Runs inside the caller's
 * read-write transaction when there is one (it must include `journal`), so that a failing append
 * fails the caller's whole change; otherwise in its own. Either way the read of the previous
 * hash and the write are one step with respect to any other append.
 */
export async function ajouterEntreeJournal(utilisateur: string, action: string, cible: string, details: string): Promise<EntreeJournal> {
  const [entree] = await ajouterEntreesJournal([{ utilisateur, action, cible, details }]);
  return entree;
}

/**
 * Appends several entries in the order given, each chained to the one before it, the first to
 * the journal's last entry: one read of the chain's end and one write for the whole batch, in
 * the caller's transaction when there is one, as for a single append.
 */
export async function ajouterEntreesJournal(nouvelles: readonly NouvelleEntree[]): Promise<EntreeJournal[]> {
  const db = base();
  return db.transaction('rw', db.journal, async () => {
    if (nouvelles.length === 0) return [];
    let t = performance.now();
    let precedent = (await dernierMaillon())?.hash_courant ?? HASH_INITIAL;
    t = finPhase('lot:journal-maillon', t);
    // Each packet is chained and hashed when its turn to be written comes.
    const entrees: EntreeJournal[] = [];
    await ecrireParPaquets(nouvelles, PAQUET_ECRITURE, (paquet) => {
      const debut = performance.now();
      const chainees = paquet.map((n) => {
        const entree = entreeChainee(precedent, n);
        precedent = entree.hash_courant;
        return entree;
      });
      entrees.push(...chainees);
      finPhase('lot:journal-empreintes', debut);
      return db.journal.bulkAdd(chainees);
    });
    finPhase('lot:journal-ecriture', t);
    return entrees;
  });
}

export type ResultatVerification = { intact: true; total: number } | { intact: false; total: number; anomalieIndex: number };

/** Walks the whole journal in chain order and reports the first entry whose link or hash is wrong. */
export async function verifierChaineJournal(): Promise<ResultatVerification> {
  const entrees = ordonnerChaine(await base().journal.orderBy('horodatage').toArray());
  const total = entrees.length;
  let attendu = HASH_INITIAL;
  for (let i = 0; i < total; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu) return { intact: false, total, anomalieIndex: i };
    const recalcule = await sha256Hex(texteEmpreinte(e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details));
    if (recalcule !== e.hash_courant) return { intact: false, total, anomalieIndex: i };
    attendu = e.hash_courant;
  }
  return { intact: true, total };
}

/** The most recent entries, newest first. */
export async function lireDernieresEntreesJournal(nombre: number = NOMBRE_ENTREES_RECENTES): Promise<EntreeJournal[]> {
  return base().journal.orderBy('horodatage').reverse().limit(nombre).toArray();
}
