import { describe, expect, it } from 'vitest';
import { entryDocumentFaults } from './entry_document';

// The entry document as the page's build writes it.
const ENTRY = `<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <link rel="icon" type="image/svg+xml" href="/favicon.svg" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>basepage</title>
    <script type="module" crossorigin src="/assets/index-DBwx3QoY.js"></script>
    <link rel="stylesheet" crossorigin href="/assets/index-CrjvSBIz.css">
  </head>
  <body>
    <div id="root"></div>
  </body>
</html>
`;

const SCRIPT = '<script type="module" crossorigin src="/assets/index-DBwx3QoY.js"></script>';
const SHEET = '<link rel="stylesheet" crossorigin href="/assets/index-CrjvSBIz.css">';

/** [what, the document changed from ENTRY, a text the fault report must contain] */
const FAULTS: [string, (html: string) => string, string][] = [
  [
    'an inline script in the head',
    (html) => html.replace('<title>', '<script>start()</script><title>'),
    'inline script',
  ],
  [
    'an inline script after the root',
    (html) => html.replace('<div id="root"></div>', '<div id="root"></div><script>x()</script>'),
    'inline script',
  ],
  [
    'an inline style element',
    (html) => html.replace('</head>', '<style>a{}</style></head>'),
    'inline style',
  ],
  [
    'a style attribute',
    (html) => html.replace('<div id="root">', '<div id="root" style="color:red">'),
    'inline style',
  ],
  [
    'a screen written into the root',
    (html) => html.replace('<div id="root"></div>', '<div id="root"><main>IF (A)</main></div>'),
    'is not empty',
  ],
  [
    'whitespace inside the root',
    (html) => html.replace('<div id="root"></div>', '<div id="root"> </div>'),
    'is not empty',
  ],
  [
    'a comment inside the root',
    (html) => html.replace('<div id="root"></div>', '<div id="root"><!-- app --></div>'),
    'is not empty',
  ],
  // Text and comments beside the elements, which the element checks do not see.
  [
    'a comment before the root element',
    (html) => html.replace('<html lang="en">', '<!-- built --><html lang="en">'),
    'a comment outside the root element: <!-- built -->',
  ],
  [
    'a comment in the head',
    (html) => html.replace('<title>', '<!-- title --><title>'),
    'a comment in <head>',
  ],
  [
    'a comment beside the root',
    (html) => html.replace('<div id="root"></div>', '<!-- app --><div id="root"></div>'),
    'a comment in <body>',
  ],
  [
    'text beside the root',
    (html) => html.replace('<div id="root"></div>', '<div id="root"></div>Loading…'),
    'text in <body>: "Loading…"',
  ],
  [
    'text at the end of the head, which moves into the body',
    (html) => html.replace('</head>', 'Loading…</head>'),
    'text in <body>: "Loading…"',
  ],
  [
    'the script without crossorigin',
    (html) => html.replace(' crossorigin src', ' src'),
    'attributes',
  ],
  [
    'the stylesheet without crossorigin',
    (html) => html.replace(' crossorigin href', ' href'),
    'attributes',
  ],
  [
    'the stylesheet before the script',
    (html) => html.replace(`${SCRIPT}\n    ${SHEET}`, `${SHEET}\n    ${SCRIPT}`),
    'where <script> belongs',
  ],
  [
    'the title before the viewport',
    (html) =>
      html.replace(
        '<meta name="viewport" content="width=device-width, initial-scale=1.0" />\n    <title>basepage</title>',
        '<title>basepage</title>\n    <meta name="viewport" content="width=device-width, initial-scale=1.0" />',
      ),
    'where <meta> belongs',
  ],
  ['another title', (html) => html.replace('basepage', 'Calculator'), 'holds "Calculator"'],
  ['another language', (html) => html.replace('lang="en"', 'lang="de"'), 'not <html lang="en">'],
  [
    'a bundle name without its hash',
    (html) => html.replace('index-DBwx3QoY.js', 'index.js'),
    'src="/assets/index.js"',
  ],
  [
    'a preload link',
    (html) => html.replace('</head>', '<link rel="modulepreload" href="/assets/x.js"></head>'),
    'one element too many',
  ],
  ['no icon link', (html) => html.replace(/<link rel="icon"[^>]*>/, ''), 'where <link> belongs'],
  ['no doctype', (html) => html.replace('<!doctype html>', ''), 'doctype'],
  [
    'a second element in the body',
    (html) => html.replace('<div id="root"></div>', '<div id="root"></div><noscript></noscript>'),
    'one element too many',
  ],
];

describe('entryDocumentFaults', () => {
  it('finds nothing wrong with the entry document as built', () => {
    expect(entryDocumentFaults(ENTRY)).toEqual([]);
  });

  it.each(FAULTS)('reports %s', (_what, change, report) => {
    const changed = change(ENTRY);
    expect(changed).not.toBe(ENTRY);
    expect(entryDocumentFaults(changed).join('\n')).toContain(report);
  });
});
