import { describe, expect, it } from 'vitest';
import { waitFor } from '../support/harness';
import { inPage, markPage, pageState, PAGE_ORIGIN, settledLaunches } from '../support/host_helpers';
import { reusedSessionStarter } from '../support/sessions';

const startApp = reusedSessionStarter();

/** Page scripts that try to take the page to the address `to`. */
const attempts: Record<string, string> = {
  'setting location.href': 'location.href = to;',
  'location.replace': 'location.replace(to);',
  'submitting a form with GET': `const form = document.createElement('form');
     form.action = to; form.method = 'get';
     document.body.appendChild(form); form.submit();`,
  'submitting a form with POST': `const form = document.createElement('form');
     form.action = to; form.method = 'post';
     document.body.appendChild(form); form.submit();`,
  'a meta refresh': `const meta = document.createElement('meta');
     meta.httpEquiv = 'refresh'; meta.content = '0;url=' + to;
     document.head.appendChild(meta);`,
  'a scripted click on a link': `const link = document.createElement('a');
     link.href = to; link.textContent = 'away';
     document.body.appendChild(link); link.click();`,
  'window.open': 'window.open(to);',
  'a form that targets a new window': `const form = document.createElement('form');
     form.action = to; form.target = '_blank';
     document.body.appendChild(form); form.submit();`,
};

const EXTERNAL = 'https://example.org/';

// [how, where to]: none of these is a user's click, so none may leave the page or open anything,
// and no second window opens, not even on the page's own origin.
const refused: [string, string][] = [
  ...Object.keys(attempts).map((how): [string, string] => [how, EXTERNAL]),
  ['window.open', `${PAGE_ORIGIN}/other`],
  // The development server's address, which the shipped page never uses.
  ['setting location.href', 'http://localhost:5173/'],
  ['setting location.href', 'data:text/html,<p>elsewhere</p>'],
  ['setting location.href', 'about:blank'],
  ['setting location.href', 'blob'],
];

// The same scripts within the page origin do load a new document: the refusals above are the
// host's doing, not a script that never ran.
const followed: [string, string][] = [
  'setting location.href',
  'location.replace',
  'submitting a form with GET',
  'submitting a form with POST',
  'a meta refresh',
  'a scripted click on a link',
].map((how) => [how, `${PAGE_ORIGIN}/moved`]);

async function attempt(
  driver: Parameters<typeof inPage>[0],
  how: string,
  to: string,
): Promise<void> {
  await inPage(
    driver,
    `let [to] = args;
     if (to === 'blob') {
       to = URL.createObjectURL(new Blob(['<p>elsewhere</p>'], { type: 'text/html' }));
     }
     window.__leaving = [];
     for (const event of ['beforeunload', 'pagehide']) {
       addEventListener(event, () => window.__leaving.push(event));
     }
     ${attempts[how]}`,
    to,
  );
}

describe('the page', () => {
  it.each(refused)('stays on its origin after %s to %s', async (how, to) => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    await attempt(app.driver, how, to);
    // The host has judged every attempt before it answers after them; one it let through would
    // have started to unload the page by then. Refused ones leave no trace.
    expect(await settledLaunches(app)).toEqual([]);
    expect(await app.driver.executeScript('return window.__leaving')).toEqual([]);
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
    expect(await app.driver.getAllWindowHandles()).toHaveLength(1);
  });

  it.each(followed)('moves within its origin after %s to %s', async (how, to) => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    await attempt(app.driver, how, to);
    const state = await waitFor('the new document', async () => {
      const now = await pageState(app.driver);
      return now.mark !== mark ? now : undefined;
    });
    // A form sent with GET puts its (empty) fields in the query.
    expect(state).toEqual({ href: expect.stringMatching(new RegExp(`^${to}\\??$`)), mark: null });
    expect(await settledLaunches(app)).toEqual([]);
  });
});
