// Compiles a C file imported as `./file.c?wasm` to a freestanding wasm32 module with
// Debian's clang and lld, and gives the module to the importer as a base64 string;
// `./file.c?wasm-simd` builds the same file with WebAssembly SIMD and VOIES=4 (four lanes).
// Used by the UI build and the unit tests alike, so both run the same bytes.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Plugin } from 'vite';

// What each import suffix adds to the compiler's arguments.
const VARIANTES: Record<string, string[]> = {
  '.c?wasm': [],
  '.c?wasm-simd': ['-msimd128', '-DVOIES=4'],
};
const CLANG = process.env.MAVELO_WASM_CLANG ?? 'clang';

function compiler(source: string, options: string[]): Buffer {
  const dossier = mkdtempSync(join(tmpdir(), 'mavelo-wasm-'));
  const sortie = join(dossier, 'module.wasm');
  try {
    execFileSync(
      CLANG,
      [
        '--target=wasm32',
        '-O3',
        '-ffreestanding',
        '-nostdlib',
        '-Wall',
        '-Wextra',
        '-Werror',
        '-Wl,--no-entry',
        '-Wl,--strip-all',
        ...options,
        '-o',
        sortie,
        source,
      ],
      { stdio: ['ignore', 'inherit', 'inherit'] },
    );
    return readFileSync(sortie);
  } catch (e) {
    throw new Error(`${source}: wasm32 compilation failed (needs clang and lld, see scripts/setup.sh): ${String(e)}`);
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
}

export function wasmFromC(): Plugin {
  return {
    name: 'mavelo-wasm-from-c',
    enforce: 'pre',
    load(id) {
      const suffixe = Object.keys(VARIANTES).find((s) => id.endsWith(s));
      if (!suffixe) return null;
      const source = id.slice(0, id.lastIndexOf('?'));
      this.addWatchFile(source);
      return `export default ${JSON.stringify(compiler(source, VARIANTES[suffixe]).toString('base64'))};`;
    },
  };
}
