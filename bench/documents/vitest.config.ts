import { defineConfig } from 'vitest/config';

// Runs the documents benchmark on demand (bench/documents/run.sh); never part of the tests.
export default defineConfig({
  test: {
    include: ['bench/documents/mesures.ts'],
    environment: 'node',
    testTimeout: 10 * 60 * 1000,
  },
});
