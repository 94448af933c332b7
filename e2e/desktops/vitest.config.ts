import { defineConfig } from 'vitest/config';

// Each file starts a desktop of its own (a Wayland compositor, an X server with a window
// manager, the accessibility bus) and drives real windows on it; one file at a time.
export default defineConfig({
  test: {
    root: 'e2e/desktops',
    include: ['*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
