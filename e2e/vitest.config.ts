import { defineConfig } from 'vitest/config';

// Each test drives real windows of the automation build. A file starts a display and a session
// bus of its own (support/own_display.ts), and starts each program with data folders and a
// WebDriver port of its own, so two files run at once, one on each core. A file named
// *.alone.test.ts needs the machine to itself (pictures compared pixel for pixel): those run
// after the others, one at a time.
// The desktop tests start desktops of their own (e2e/desktops/vitest.config.ts); the
// development-server test drives a build of its own (e2e/dev_server/vitest.config.ts); the
// helpers' own tests need no display and run with the page's (e2e/support/vitest.config.ts).
const include = ['host/**/*.test.ts', 'page/**/*.test.ts', 'hardening/**/*.test.ts'];

export default defineConfig({
  test: {
    root: 'e2e',
    environment: 'node',
    setupFiles: ['support/own_display.ts'],
    testTimeout: 90_000,
    hookTimeout: 90_000,
    pool: 'forks',
    minWorkers: 1,
    maxWorkers: 2,
    projects: [
      {
        extends: true,
        test: {
          name: 'beside',
          include,
          exclude: ['**/*.alone.test.ts'],
          sequence: { groupOrder: 0 },
        },
      },
      {
        extends: true,
        test: {
          name: 'alone',
          include: include.map((pattern) => pattern.replace('*.test.ts', '*.alone.test.ts')),
          poolOptions: { forks: { singleFork: true } },
          sequence: { groupOrder: 1 },
        },
      },
    ],
  },
});
