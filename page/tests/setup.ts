import { afterEach } from 'vitest';

// DOM tests render into a shared document; unmount them after each test. Node-only
// test files never load the DOM helpers.
afterEach(async () => {
  if (typeof document === 'undefined') return;
  const { cleanup } = await import('@testing-library/preact');
  cleanup();
});
