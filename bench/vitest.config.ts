import { defineConfig } from 'vitest/config';

// The bench runner's own tests: parsing /proc, summaries, sizes and goals; and the bare view's
// engine, which builds the bare view and starts it on an X server of its own.
export default defineConfig({
  test: {
    root: 'bench',
    include: ['**/*.test.ts'],
    environment: 'node',
  },
});
