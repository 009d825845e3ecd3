// The PBKDF2 loop of pbkdf2_sha256.c, compiled to WebAssembly when the UI is built and
// embedded as base64 in a chunk of its own, fetched only when a derivation is asked for.
// Where the browser has WebAssembly SIMD, the derivations asked for together run at once,
// one per lane of four (a sign-in's two, a first access's four cost the time of one);
// elsewhere the same C without SIMD runs them one after the other.

export interface DemandeDerivation {
  secret: Uint8Array;
  sel: Uint8Array;
  iterations: number;
  longueurCle: number;
}

interface ExportsPbkdf2 {
  memory: WebAssembly.Memory;
  zone_echange(): number;
  taille_zone(): number;
  voies(): number;
  preparer_voie(voie: number, longueurSecret: number, longueurSel: number, numero: number): number;
  iterer(n: number): void;
  lire_voie(voie: number): number;
  effacer(): void;
}

const OCTETS_PAR_BLOC = 32;
// Longest stretch of hashing before the page gets a turn (half the page's usual slice, see
// core/tranches.ts, not imported: that would add a chunk to every page's first load).
const DUREE_TRANCHE_MS = 20;

// A function returning i8x16.popcnt(i8x16.splat(0)): only a browser with WebAssembly SIMD
// (as finally adopted) accepts it.
const SONDE_SIMD = Uint8Array.of(
  0,
  97,
  115,
  109,
  1,
  0,
  0,
  0,
  1,
  5,
  1,
  96,
  0,
  1,
  123,
  3,
  2,
  1,
  0,
  10,
  10,
  1,
  8,
  0,
  65,
  0,
  253,
  15,
  253,
  98,
  11,
);

export function simdDisponible(): boolean {
  try {
    return WebAssembly.validate(SONDE_SIMD);
  } catch {
    return false;
  }
}

let instance: Promise<ExportsPbkdf2 | null> | undefined;

async function charger(): Promise<ExportsPbkdf2 | null> {
  if (typeof WebAssembly !== 'object') return null;
  try {
    const { default: base64 } = simdDisponible() ? await import('./pbkdf2_sha256.c?wasm-simd') : await import('./pbkdf2_sha256.c?wasm');
    const binaire = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    // Asynchronous on purpose: a page's main thread may refuse to compile synchronously.
    const r = await WebAssembly.instantiate(binaire);
    return r.instance.exports as unknown as ExportsPbkdf2;
  } catch {
    return null;
  }
}

/**
 * A turn for the page between two slices. Not setTimeout: chained timeouts are held back at
 * least 4 ms each, a tenth of every slice.
 */
function laisserLaMain(): Promise<void> {
  if (typeof MessageChannel !== 'function') return new Promise((ok) => setTimeout(ok, 0));
  return new Promise((ok) => {
    const canal = new MessageChannel();
    canal.port1.onmessage = () => {
      canal.port1.close();
      ok();
    };
    canal.port2.postMessage(null);
  });
}

/** One output block of one derivation: the unit a lane computes. */
interface Bloc {
  demande: number;
  numero: number;
}

async function deriverGroupe(
  e: ExportsPbkdf2,
  demandes: readonly DemandeDerivation[],
  groupe: readonly Bloc[],
  cles: Uint8Array[],
): Promise<void> {
  const zone = e.zone_echange();
  groupe.forEach((b, voie) => {
    const { secret, sel } = demandes[b.demande];
    new Uint8Array(e.memory.buffer, zone, secret.length).set(secret);
    new Uint8Array(e.memory.buffer, zone + secret.length, sel.length).set(sel);
    if (e.preparer_voie(voie, secret.length, sel.length, b.numero) !== 0) throw new Error('Dérivation impossible.');
  });
  // Slices sized on the time the last one took, as the phone's speed is unknown: short at
  // first, while the browser has not yet optimised the code.
  let reste = demandes[groupe[0].demande].iterations - 1;
  let tranche = 256;
  while (reste > 0) {
    const n = Math.min(tranche, reste);
    const debut = performance.now();
    e.iterer(n);
    const duree = Math.max(performance.now() - debut, 0.5);
    reste -= n;
    tranche = Math.max(64, Math.min(tranche * 4, Math.round((n * DUREE_TRANCHE_MS) / duree)));
    if (reste > 0) await laisserLaMain();
  }
  groupe.forEach((b, voie) => {
    e.lire_voie(voie);
    const bloc = new Uint8Array(e.memory.buffer, zone, OCTETS_PAR_BLOC);
    const debut = (b.numero - 1) * OCTETS_PAR_BLOC;
    const cle = cles[b.demande];
    cle.set(bloc.subarray(0, Math.min(OCTETS_PAR_BLOC, cle.length - debut)), debut);
  });
}

async function deriverTout(e: ExportsPbkdf2, demandes: readonly DemandeDerivation[]): Promise<Uint8Array[]> {
  const cles = demandes.map((d) => new Uint8Array(d.longueurCle));
  // Lanes of a group run the same number of iterations.
  const parIterations = new Map<number, Bloc[]>();
  demandes.forEach((d, demande) => {
    const blocs = parIterations.get(d.iterations) ?? [];
    for (let numero = 1; (numero - 1) * OCTETS_PAR_BLOC < d.longueurCle; numero += 1) blocs.push({ demande, numero });
    parIterations.set(d.iterations, blocs);
  });
  const voies = e.voies();
  try {
    for (const blocs of parIterations.values()) {
      for (let i = 0; i < blocs.length; i += voies) await deriverGroupe(e, demandes, blocs.slice(i, i + voies), cles);
    }
  } finally {
    // The secrets and their HMAC states do not stay in the module's memory.
    e.effacer();
  }
  return cles;
}

/** How many derivations this browser's module runs at once (4 with SIMD), or 0 without WebAssembly. */
export async function voiesPbkdf2Wasm(): Promise<number> {
  instance ??= charger();
  return (await instance)?.voies() ?? 0;
}

// The module holds one set of lanes: a second call waits for the first to finish.
let file: Promise<unknown> = Promise.resolve();

/**
 * PBKDF2-HMAC-SHA-256 of each request in WebAssembly, or null when this browser cannot run it
 * or an input exceeds the module's exchange zone (the caller then takes the JavaScript path).
 */
export async function deriverPbkdf2Wasm(demandes: readonly DemandeDerivation[]): Promise<Uint8Array[] | null> {
  instance ??= charger();
  const e = await instance;
  if (!e) return null;
  const taille = e.taille_zone();
  if (demandes.some((d) => d.secret.length + d.sel.length > taille || d.iterations < 1 || d.longueurCle < 1)) return null;
  const resultat = file.then(() => deriverTout(e, demandes));
  file = resultat.catch(() => undefined);
  return resultat;
}
