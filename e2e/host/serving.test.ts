import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { entryDocumentFaults } from '../support/entry_document';
import { inPage, PAGE_ORIGIN } from '../support/host_helpers';
import { reusedSessionStarter } from '../support/sessions';

const startApp = reusedSessionStarter();
const repository = resolve(import.meta.dirname, '../..');

/** What the page can see of one response of the host's scheme. */
interface Served {
  status: number;
  type: string | null;
  headers: string[];
  allowOrigin: string | null;
  body: string;
}

const fetchFromPage = `
  const [requests] = args;
  const served = [];
  for (const [address, method] of requests) {
    const response = await fetch(address, { method });
    served.push({
      status: response.status,
      type: response.headers.get('content-type'),
      headers: [...response.headers.keys()].sort(),
      allowOrigin: response.headers.get('access-control-allow-origin'),
      body: await response.text(),
    });
  }
  return served;`;

describe('serving the page', () => {
  it('builds the entry document as listed, with an empty root and nothing inline', () => {
    expect(entryDocumentFaults(readFileSync(join(repository, 'dist/index.html'), 'utf8'))).toEqual(
      [],
    );
  });

  it('loads the entry document, the bundle and the stylesheet from the page origin', async () => {
    const app = await startApp();
    const loaded = await inPage<Record<string, unknown>>(
      app.driver,
      `const script = document.scripts[0];
       const sheet = document.styleSheets[0];
       return {
         href: location.href,
         navigation: performance.getEntriesByType('navigation').map((entry) => entry.name),
         scripts: [...document.scripts].map((s) => [s.src, s.type, s.crossOrigin]),
         sheets: [...document.styleSheets].map((s) => [s.href, s.ownerNode.crossOrigin]),
         icon: document.querySelector('link[rel="icon"]').href,
         // Rules can only be read from a stylesheet that was accepted as CSS, from this origin.
         sheetRules: sheet.cssRules.length,
         // The bundle draws the calculator: the proof that it was accepted and ran.
         drawn: document.getElementById('root').childElementCount,
         bundleType: (await fetch(script.src)).headers.get('content-type'),
         sheetType: (await fetch(sheet.href)).headers.get('content-type'),
       };`,
    );
    expect(loaded).toEqual({
      href: PAGE_ORIGIN,
      navigation: [PAGE_ORIGIN],
      scripts: [
        [
          expect.stringMatching(/^apphost:\/\/localhost\/assets\/index-[\w-]{8}\.js$/),
          'module',
          'anonymous',
        ],
      ],
      sheets: [
        [
          expect.stringMatching(/^apphost:\/\/localhost\/assets\/index-[\w-]{8}\.css$/),
          'anonymous',
        ],
      ],
      icon: `${PAGE_ORIGIN}/favicon.svg`,
      sheetRules: expect.any(Number),
      drawn: expect.any(Number),
      bundleType: 'text/javascript',
      sheetType: 'text/css',
    });
    expect(loaded.sheetRules).toBeGreaterThan(0);
    expect(loaded.drawn).toBeGreaterThan(0);
  });

  it('answers each path with its file, or with the entry document when none fits', async () => {
    const app = await startApp();
    const bundle = (await app.driver.executeScript('return document.scripts[0].src')) as string;
    const entry = 'entry document';
    const icon = 'page icon';
    // [address, method, expected type, expected body]
    const cases: [string, string, string, string][] = [
      [PAGE_ORIGIN, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/`, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/index.html`, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/index`, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/index.html`, 'POST', 'text/html', entry],
      // A script or style under a wrong name gets the entry document, sniffed as HTML.
      [`${PAGE_ORIGIN}/missing.js`, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/assets/nothing.css`, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/assets/`, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/FAVICON.SVG`, 'GET', 'text/html', entry],
      [`${PAGE_ORIGIN}/favicon.svg`, 'GET', 'image/svg+xml', icon],
      [`${PAGE_ORIGIN}/fav%69con.svg`, 'GET', 'image/svg+xml', icon],
      [`${PAGE_ORIGIN}//favicon.svg`, 'GET', 'image/svg+xml', icon],
      [`${PAGE_ORIGIN}/favicon.svg?v=2#top`, 'GET', 'image/svg+xml', icon],
      [`${PAGE_ORIGIN}/tavroOVAMI.svg`, 'GET', 'image/svg+xml', 'svg'],
      [`${PAGE_ORIGIN}/icons.svg`, 'GET', 'image/svg+xml', 'svg'],
      [`${bundle}?v=2#top`, 'GET', 'text/javascript', 'script'],
    ];
    const served = await inPage<Served[]>(
      app.driver,
      fetchFromPage,
      cases.map(([address, method]) => [address, method]),
    );
    const entryText = served[0].body;
    expect(entryText).toMatch(/^<!doctype html>/i);
    expect(entryDocumentFaults(entryText)).toEqual([]);
    expect(entryText).toBe(readFileSync(join(repository, 'dist/index.html'), 'utf8'));
    const iconText = served[cases.findIndex(([, , , body]) => body === icon)].body;
    expect(iconText).toMatch(/^<svg[\s>]/);

    // The logo happens to share the icon's bytes, so images are told apart by address.
    const bodyKind = (body: string, expected: string) =>
      body === entryText
        ? entry
        : body === iconText && expected !== 'svg'
          ? icon
          : /^<svg[\s>]/.test(body)
            ? 'svg'
            : body.length > 1000 && !body.trimStart().startsWith('<')
              ? 'script'
              : body.slice(0, 40);
    const seen = served.map((response, index) => [
      cases[index][0],
      cases[index][1],
      response.status,
      response.type,
      bodyKind(response.body, cases[index][3]),
    ]);
    expect(seen).toEqual(
      cases.map(([address, method, type, body]) => [address, method, 200, type, body]),
    );
  });

  it('lets every response name the page origin as allowed, and adds no policy or caching', async () => {
    const app = await startApp();
    const addresses = ['', '/', '/favicon.svg', '/missing.js', '/assets/nothing.css', '/icons.svg'];
    const served = await inPage<Served[]>(
      app.driver,
      fetchFromPage,
      addresses.map((path) => [`${PAGE_ORIGIN}${path}`, 'GET']),
    );
    expect(served.map((response) => [response.allowOrigin, response.headers])).toEqual(
      addresses.map(() => [PAGE_ORIGIN, ['access-control-allow-origin', 'content-type']]),
    );
  });
});
