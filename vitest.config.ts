import { defineConfig } from 'vitest/config';
import { wasmFromC } from './tools/vite_wasm_from_c.ts';

export default defineConfig({
  plugins: [wasmFromC()],
  test: {
    include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx'],
    environment: 'node',
    setupFiles: ['fake-indexeddb/auto'],
  },
});
