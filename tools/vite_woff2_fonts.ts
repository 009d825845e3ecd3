// WOFF2 copies of the Roboto faces for the screen, made with Debian's woff2_compress when
// the UI is built: about 40 % of the TTF's bytes, which a phone on a slow Wi-Fi feels. The
// TTFs stay under /fonts/ for the PDF builder, which needs TrueType.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import { basename, join } from 'node:path';
import type { Plugin } from 'vite';

function aJour(source: string, copie: string): boolean {
  return existsSync(copie) && statSync(copie).mtimeMs >= statSync(source).mtimeMs;
}

/** Writes `<dossierSortie>/<face>.woff2` for every TTF of `dossierTtf` that changed. */
export function fabriquerWoff2(dossierTtf: string, dossierSortie: string): void {
  mkdirSync(dossierSortie, { recursive: true });
  for (const nom of readdirSync(dossierTtf).filter((n) => n.endsWith('.ttf'))) {
    const copie = join(dossierSortie, basename(nom, '.ttf') + '.woff2');
    if (aJour(join(dossierTtf, nom), copie)) continue;
    // woff2_compress writes beside its input: it works on a copy in the output folder.
    const ttf = join(dossierSortie, nom);
    copyFileSync(join(dossierTtf, nom), ttf);
    try {
      execFileSync('woff2_compress', [ttf], { stdio: ['ignore', 'ignore', 'inherit'] });
    } catch (e) {
      throw new Error(`woff2_compress ${nom} failed (Debian package woff2, see scripts/setup.sh): ${String(e)}`);
    }
  }
}

/** Makes the copies before the build reads the style sheets that name them. */
export function woff2Fonts(dossierTtf: string, dossierSortie: string): Plugin {
  return {
    name: 'mavelo-woff2-fonts',
    buildStart() {
      fabriquerWoff2(dossierTtf, dossierSortie);
    },
    configureServer() {
      fabriquerWoff2(dossierTtf, dossierSortie);
    },
  };
}
