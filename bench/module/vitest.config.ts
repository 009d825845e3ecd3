import { defineConfig } from 'vitest/config';

// Runs the module screen benchmark on demand (bench/module/run.sh); never part of the tests.
export default defineConfig({
  test: {
    include: ['bench/module/mesures.ts'],
    environment: 'node',
    testTimeout: 40 * 60 * 1000,
    hookTimeout: 10 * 60 * 1000,
  },
});
