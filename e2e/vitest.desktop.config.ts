import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['e2e/desktop/**/*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    // Every check of the page retries until it holds: the machine may be slow and busy.
    expect: { poll: { timeout: 30_000, interval: 200 } },
  },
});
