import { defineConfig } from 'vitest/config';

// Each test drives real windows of the automation build; they run one file at a time.
export default defineConfig({
  test: {
    root: 'e2e',
    // The desktop tests start desktops of their own (e2e/desktops/vitest.config.ts); the
    // development-server test drives a build of its own (e2e/dev_server/vitest.config.ts); the
    // helpers' own tests need no display and run with the page's (e2e/support/vitest.config.ts).
    include: ['host/**/*.test.ts', 'page/**/*.test.ts', 'hardening/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
