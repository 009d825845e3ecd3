import { defineConfig } from 'vitest/config';

// Start-up benchmark, run on demand (bench/startup/run.sh); never part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/startup/*.mesures.ts'],
    environment: 'node',
    testTimeout: 10 * 60 * 1000,
    hookTimeout: 2 * 60 * 1000,
    fileParallelism: false,
  },
});
