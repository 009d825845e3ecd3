import { defineConfig } from 'vitest/config';

// Runs the CSV benchmark on demand (bench/csv/run.sh); never part of the tests.
export default defineConfig({
  test: {
    include: ['bench/csv/mesures.ts'],
    environment: 'node',
    testTimeout: 20 * 60 * 1000,
    hookTimeout: 20 * 60 * 1000,
  },
});
