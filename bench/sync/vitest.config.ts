import { defineConfig } from 'vitest/config';

// Runs the sync packet benchmark on demand (bench/sync/run.sh); never part of the unit tests.
export default defineConfig({
  test: {
    include: ['bench/sync/mesures.ts', 'bench/sync/chromium.mesures.ts'],
    fileParallelism: false,
    environment: 'node',
    execArgv: ['--expose-gc'],
    setupFiles: ['fake-indexeddb/auto'],
    testTimeout: 15 * 60 * 1000,
    hookTimeout: 15 * 60 * 1000,
  },
});
