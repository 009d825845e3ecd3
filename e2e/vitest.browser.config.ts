import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['e2e/browser/**/*.test.ts'],
    environment: 'node',
    testTimeout: 90_000,
    hookTimeout: 90_000,
    fileParallelism: false,
    // Every check of the page retries until it holds: the machine may be slow and busy.
    expect: { poll: { timeout: 15_000, interval: 100 } },
  },
});
