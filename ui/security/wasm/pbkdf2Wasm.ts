// The PBKDF2 loop of pbkdf2_sha256.c, compiled to WebAssembly when the UI is built and
// embedded here as base64 (a few kilobytes), so a phone needs no extra request for it.
// One call runs every iteration inside WebAssembly.
import moduleBase64 from './pbkdf2_sha256.c?wasm';

interface ExportsPbkdf2 {
  memory: WebAssembly.Memory;
  zone_echange(): number;
  taille_zone(): number;
  pbkdf2_sha256(longueurSecret: number, longueurSel: number, iterations: number, longueurCle: number): number;
}

let instance: Promise<ExportsPbkdf2 | null> | undefined;

function charger(): Promise<ExportsPbkdf2 | null> {
  if (typeof WebAssembly !== 'object') return Promise.resolve(null);
  const binaire = Uint8Array.from(atob(moduleBase64), (c) => c.charCodeAt(0));
  // Asynchronous on purpose: a page's main thread may refuse to compile synchronously.
  return WebAssembly.instantiate(binaire).then(
    (r) => r.instance.exports as unknown as ExportsPbkdf2,
    () => null,
  );
}

/**
 * PBKDF2-HMAC-SHA-256 in WebAssembly, or null when this browser cannot run it or the inputs
 * exceed its exchange zone (the caller then takes the JavaScript path).
 */
export async function deriverPbkdf2Wasm(
  secret: Uint8Array,
  sel: Uint8Array,
  iterations: number,
  longueurCle: number,
): Promise<Uint8Array | null> {
  instance ??= charger();
  const e = await instance;
  if (!e || secret.length + sel.length + longueurCle > e.taille_zone()) return null;
  const zone = e.zone_echange();
  new Uint8Array(e.memory.buffer, zone, secret.length).set(secret);
  new Uint8Array(e.memory.buffer, zone + secret.length, sel.length).set(sel);
  const position = e.pbkdf2_sha256(secret.length, sel.length, iterations, longueurCle);
  if (position < 0) return null;
  const cle = new Uint8Array(e.memory.buffer, zone + position, longueurCle).slice();
  // The secret does not stay in the module's memory after the derivation.
  new Uint8Array(e.memory.buffer, zone, position + longueurCle).fill(0);
  return cle;
}
