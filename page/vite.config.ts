import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';

const pageRoot = fileURLToPath(new URL('.', import.meta.url));
// The application's version has one source, package.json; the host's build reads it too.
const appVersion: string = JSON.parse(
  readFileSync(fileURLToPath(new URL('../package.json', import.meta.url)), 'utf8'),
).version;
const distDir = fileURLToPath(new URL('../dist', import.meta.url));

// The host only opens addresses whose host part starts with a word character, so a
// malformed domain would give a link that silently does nothing: stop the build instead.
const DOMAIN_PATTERN =
  /^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$/;

function makerDomain(): string {
  const domain = process.env.MAKER_DOMAIN || 'example.com';
  if (!DOMAIN_PATTERN.test(domain)) {
    throw new Error(`MAKER_DOMAIN is not a plain domain name: ${JSON.stringify(domain)}`);
  }
  return domain;
}

const define = {
  __MAKER_DOMAIN__: JSON.stringify(makerDomain()),
  __APP_VERSION__: JSON.stringify(appVersion),
  // A constant, so that normal builds drop the benchmark hook entirely.
  __PAGE_BENCH__: JSON.stringify(process.env.PAGE_BENCH === '1'),
};

export default defineConfig({
  root: pageRoot,
  plugins: [tailwindcss()],
  define,
  esbuild: {
    jsx: 'automatic',
    jsxImportSource: 'preact',
  },
  build: {
    outDir: distDir,
    emptyOutDir: true,
    // One script and one stylesheet: the entry document must not gain preload links
    // or a preload helper in the bundle.
    modulePreload: { polyfill: false },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'tests/**/*.test.{ts,tsx}'],
    setupFiles: ['tests/setup.ts'],
  },
});
