import { defineConfig } from 'vitest/config';

// Drives the development-server build (build/program/dev-automation) against a Vite server it starts.
export default defineConfig({
  test: {
    root: 'e2e/dev_server',
    include: ['*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
