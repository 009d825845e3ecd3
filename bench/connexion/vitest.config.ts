import { defineConfig } from 'vitest/config';
import { wasmFromC } from '../../tools/vite_wasm_from_c.ts';

// Runs the phone sign-in benchmark on demand (bench/connexion/run.sh); never part of the tests.
export default defineConfig({
  plugins: [wasmFromC()],
  test: {
    include: ['bench/connexion/*.mesures.ts'],
    environment: 'node',
    testTimeout: 20 * 60 * 1000,
    hookTimeout: 2 * 60 * 1000,
  },
});
