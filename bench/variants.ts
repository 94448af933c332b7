// Copies of the built page with one part taken away or changed, which the bare view shows beside
// the page itself: the differences say what each part of the page costs.

import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/** The ready signal of the yardsticks' own pages, for a page that no longer has the script's. */
export const READY_SCRIPT =
  '<script>requestAnimationFrame(() => requestAnimationFrame(() =>' +
  " webkit.messageHandlers.benchReady.postMessage('ready')));</script>";

/** Turns off every filter, which is what draws the glow behind the card. */
export const NO_FILTERS_STYLE =
  '<style>*,::before,::after{filter:none!important;backdrop-filter:none!important}</style>';

/** Turns off every box shadow: the card's large one, the result field's and the buttons'. */
export const NO_SHADOWS_STYLE = '<style>*,::before,::after{box-shadow:none!important}</style>';

// The entry document holds an empty root that the script draws into, so a copy without the
// script draws no screen: it shows what the script and everything it draws cost together.
export type Variant = 'noScript' | 'noFilters' | 'noShadows' | 'resolvedFonts';

export const VARIANTS: Record<Variant, string> = {
  noScript: 'the page without its script: the stylesheet over an empty root',
  noFilters: 'the page without its filters (no glow)',
  noShadows: 'the page without its box shadows',
  resolvedFonts: 'the page with its font list resolved to the font it ends on here',
};

const MODULE_SCRIPT = /<script type="module"[^>]*><\/script>\s*/g;

/** `html` without the one match of `pattern`; anything else means the page is not as expected. */
function withoutOne(html: string, pattern: RegExp, what: string): string {
  const found = html.match(pattern)?.length ?? 0;
  if (found !== 1) throw new Error(`expected one ${what} in the page, found ${found}`);
  return html.replace(pattern, '');
}

function beforeClosing(html: string, tag: 'head' | 'body', markup: string): string {
  const at = html.lastIndexOf(`</${tag}>`);
  if (at < 0) throw new Error(`the page has no </${tag}>`);
  return html.slice(0, at) + markup + html.slice(at);
}

/**
 * The entry document of `variant`. `resolvedFamily` is the family fontconfig gives for the
 * page's font list here; only `resolvedFonts` uses it.
 */
export function variantDocument(html: string, variant: Variant, resolvedFamily = ''): string {
  switch (variant) {
    case 'noScript':
      return beforeClosing(withoutOne(html, MODULE_SCRIPT, 'module script'), 'body', READY_SCRIPT);
    case 'noFilters':
      return beforeClosing(html, 'head', NO_FILTERS_STYLE);
    case 'noShadows':
      return beforeClosing(html, 'head', NO_SHADOWS_STYLE);
    case 'resolvedFonts': {
      if (!/^[\w -]+$/.test(resolvedFamily)) {
        throw new Error(`not a font family name: "${resolvedFamily}"`);
      }
      // Unlayered, so it wins over the theme's layered value of the same property.
      const style = `<style>:root{--font-sans:"${resolvedFamily}"}</style>`;
      return beforeClosing(html, 'head', style);
    }
  }
}

/** Writes a copy of `pageFolder` with the entry document of `variant` into `folder`. */
export function writeVariant(
  pageFolder: string,
  folder: string,
  variant: Variant,
  resolvedFamily: string,
): void {
  cpSync(pageFolder, folder, { recursive: true });
  const entry = join(folder, 'index.html');
  writeFileSync(entry, variantDocument(readFileSync(entry, 'utf8'), variant, resolvedFamily));
}
