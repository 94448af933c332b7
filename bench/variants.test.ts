import { describe, expect, it } from 'vitest';
import {
  NO_FILTERS_STYLE,
  NO_SHADOWS_STYLE,
  READY_SCRIPT,
  variantDocument,
  type Variant,
} from './variants';

const SCRIPT = '<script type="module" crossorigin src="/assets/index-a.js"></script>';
const STYLESHEET = '<link rel="stylesheet" crossorigin href="/assets/index-b.css">';
const page = (head: string, body = '<div id="root"></div>') =>
  `<html><head><script>start()</script>${head}</head><body>${body}</body></html>`;

describe('variantDocument', () => {
  it.each<[Variant, string]>([
    ['noScript', page(STYLESHEET, `<div id="root"></div>${READY_SCRIPT}`)],
    ['noFilters', page(`${SCRIPT}${STYLESHEET}${NO_FILTERS_STYLE}`)],
    ['noShadows', page(`${SCRIPT}${STYLESHEET}${NO_SHADOWS_STYLE}`)],
    [
      'resolvedFonts',
      page(`${SCRIPT}${STYLESHEET}<style>:root{--font-sans:"DejaVu Sans"}</style>`),
    ],
  ])('%s changes only its part and keeps the inline start script', (variant, expected) => {
    expect(variantDocument(page(SCRIPT + STYLESHEET), variant, 'DejaVu Sans')).toBe(expected);
  });

  it.each<[string, string, Variant, string]>([
    ['no module script', page(STYLESHEET), 'noScript', 'expected one module script'],
    ['two module scripts', page(SCRIPT + SCRIPT), 'noScript', 'found 2'],
    ['no body end', `<head>${SCRIPT}</head>`, 'noScript', 'no </body>'],
  ])('refuses a page with %s', (_, html, variant, message) => {
    expect(() => variantDocument(html, variant)).toThrow(message);
  });

  it('refuses a family name that could break out of the style', () => {
    expect(() => variantDocument(page(''), 'resolvedFonts', 'A"}body{x')).toThrow(
      'not a font family name',
    );
  });
});
