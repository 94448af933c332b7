import { defineConfig } from 'vitest/config';

// The helpers' own tests: colours, pictures, the entry document's reading, the recording opener.
// They start no display and no program, and run with the page's tests.
export default defineConfig({
  test: {
    root: 'e2e/support',
    include: ['*.test.ts'],
    environment: 'node',
  },
});
