import { defineConfig } from 'vitest/config';

// Wi-Fi sharing benchmark, run on demand (bench/wifi/run.sh); never part of the test suites.
export default defineConfig({
  test: {
    include: ['bench/wifi/*.mesures.ts'],
    environment: 'node',
    testTimeout: 10 * 60 * 1000,
    hookTimeout: 2 * 60 * 1000,
    fileParallelism: false,
  },
});
