import { defineConfig } from 'vitest/config';

// The installed package's executable, unpacked by scripts/test-package.sh, in the real
// window under Xvfb like the desktop tests.
export default defineConfig({
  test: {
    include: ['e2e/paquet/**/*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    expect: { poll: { timeout: 30_000, interval: 200 } },
  },
});
