import { defineConfig } from 'vitest/config';

// The bench runner's own tests: parsing /proc, summaries, sizes and goals. They start no window.
export default defineConfig({
  test: {
    root: 'bench',
    include: ['**/*.test.ts'],
    environment: 'node',
  },
});
