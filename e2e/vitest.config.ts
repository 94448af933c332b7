import { defineConfig } from 'vitest/config';

// Each test drives real windows of the automation build; they run one file at a time.
export default defineConfig({
  test: {
    root: 'e2e',
    include: ['**/*.test.ts'],
    // The desktop tests start desktops of their own (e2e/desktops/vitest.config.ts); the
    // development-server test drives a build of its own (e2e/dev_server/vitest.config.ts).
    exclude: ['desktops/**', 'dev_server/**', '**/node_modules/**'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
