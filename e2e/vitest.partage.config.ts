import { defineConfig } from 'vitest/config';
import { wasmFromC } from '../tools/vite_wasm_from_c.ts';

// The randomized sharing simulation: the real host's sharing half as a child process (built
// by scripts/build.sh as build/tests/sharing_sim_host), pages and phones in Node.
export default defineConfig({
  // The pages' modules import the key derivation built from C.
  plugins: [wasmFromC()],
  test: {
    include: ['e2e/partage/**/*.test.ts'],
    environment: 'node',
    setupFiles: ['fake-indexeddb/auto'],
    testTimeout: 600_000,
    fileParallelism: false,
  },
});
