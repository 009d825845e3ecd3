import { copyFileSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import { wasmFromC } from './tools/vite_wasm_from_c.ts';
import { woff2Fonts } from './tools/vite_woff2_fonts.ts';

const root = dirname(fileURLToPath(import.meta.url));

// The Roboto faces come from the PDF builder's own package, so the screen and the
// PDF files use the very same fonts; they are served under /fonts/.
const ROBOTO_DIR = join(root, 'node_modules', 'pdfmake', 'fonts', 'Roboto');
// The screen's WOFF2 copies of them, made by the build; the style sheet names them through
// the alias, so they are served under content-hashed names like the rest of /assets/.
const ROBOTO_WOFF2_DIR = join(root, '.cache', 'roboto-woff2');

function copyTree(from: string, to: string): void {
  mkdirSync(to, { recursive: true });
  for (const name of readdirSync(from)) {
    const src = join(from, name);
    const dest = join(to, name);
    if (statSync(src).isDirectory()) copyTree(src, dest);
    else copyFileSync(src, dest);
  }
}

// public/ holds the page itself (processed by Vite) and files copied as they are.
function staticFiles(): Plugin {
  return {
    name: 'mavelo-static-files',
    apply: 'build',
    writeBundle(options) {
      const out = options.dir ?? join(root, 'dist');
      for (const name of readdirSync(join(root, 'public'))) {
        if (name === 'index.html') continue;
        const src = join(root, 'public', name);
        if (statSync(src).isDirectory()) copyTree(src, join(out, name));
        else copyFileSync(src, join(out, name));
      }
      copyTree(ROBOTO_DIR, join(out, 'fonts'));
    },
  };
}

export default defineConfig({
  root: join(root, 'public'),
  publicDir: false,
  base: '/',
  plugins: [staticFiles(), wasmFromC(), woff2Fonts(ROBOTO_DIR, ROBOTO_WOFF2_DIR)],
  // Workers are bundled apart and get their own plugins.
  worker: { format: 'es', plugins: () => [wasmFromC()] },
  resolve: { alias: { '@ui': resolve(root, 'ui'), '@roboto-woff2': ROBOTO_WOFF2_DIR } },
  build: {
    outDir: join(root, 'dist'),
    emptyOutDir: true,
    target: 'es2020',
    sourcemap: false,
    chunkSizeWarningLimit: 2000,
  },
  server: { fs: { allow: [root] } },
});
