// Writes the calculator screen into the entry document at build time, so the first frame needs
// only the document and its stylesheet, and the page's script takes the screen over (hydrates
// it) when it runs. Two small scripts go inline with it: one in the head that hides the written
// screen from a user whose saved look or language differs from it, and in benchmark builds one
// that reports the first frame.

import { build, type BuildOptions } from 'esbuild';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';

const source = (path: string) => fileURLToPath(new URL(`./src/prerender/${path}`, import.meta.url));

async function bundle(entry: string, options: BuildOptions): Promise<string> {
  const result = await build({
    entryPoints: [source(entry)],
    bundle: true,
    write: false,
    minify: true,
    jsx: 'automatic',
    jsxImportSource: 'preact',
    logLevel: 'silent',
    ...options,
  });
  return result.outputFiles![0]!.text.trim();
}

async function screenMarkup(define: Record<string, string>): Promise<string> {
  const code = await bundle('screenMarkup.tsx', { platform: 'node', format: 'esm', define });
  const module = (await import(
    `data:text/javascript;base64,${Buffer.from(code).toString('base64')}`
  )) as { screenMarkup: () => string };
  return module.screenMarkup();
}

const ROOT = '<div id="root"></div>';

export function prerenderScreen(define: Record<string, string>, bench: boolean): Plugin {
  return {
    name: 'prerender-screen',
    apply: 'build',
    async transformIndexHtml(html) {
      if (!html.includes(ROOT)) throw new Error(`the entry document has no empty ${ROOT}`);
      const inline = { platform: 'browser', format: 'iife', define } as const;
      const headScript = await bundle('headScript.ts', inline);
      const benchScript = bench ? `<script>${await bundle('benchScript.ts', inline)}</script>` : '';
      const markup = await screenMarkup(define);
      // Replaced by functions, so that "$" in the inserted text is taken as it stands.
      return html
        .replace('<title>', () => `<script>${headScript}</script><title>`)
        .replace(ROOT, () => `<div id="root">${markup}</div>${benchScript}`);
    },
  };
}
