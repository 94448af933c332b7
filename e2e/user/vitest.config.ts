import { defineConfig } from 'vitest/config';

// The program run as an ordinary account (scripts/test-user makes it); one file at a time.
export default defineConfig({
  test: {
    root: 'e2e/user',
    include: ['*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
