import { defineConfig } from 'vitest/config';

// Runs the page-loading benchmark on demand (bench/chargement/run.sh); never part of the tests.
export default defineConfig({
  test: {
    include: ['bench/chargement/*.mesures.ts'],
    environment: 'node',
    testTimeout: 10 * 60 * 1000,
    hookTimeout: 2 * 60 * 1000,
  },
});
