import { describe, expect, it } from 'vitest';
import { openerLaunches, waitFor } from '../support/harness';
import { findWindows } from '../support/windows';
import {
  inPage,
  invokeFromPage,
  markPage,
  pageState,
  PAGE_ORIGIN,
  settledLaunches,
  type CallOutcome,
} from '../support/host_helpers';
import { reusedSessionStarter } from '../support/sessions';

const startApp = reusedSessionStarter();

const DEFAULT_PATTERN = '^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+';
const regexRefusal = `Scoped command argument at position 0 was found, but failed regex validation ${DEFAULT_PATTERN}`;
const notAllowed = (command: string) => ({ rejected: `Command ${command} not allowed by ACL` });

describe('page calls', () => {
  it('are refused or rejected with their fixed texts, and launch nothing', async () => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    // [command, arguments, outcome]
    const cases: [string, Record<string, unknown> | undefined, CallOutcome][] = [
      ['plugin:shell|execute', {}, notAllowed('plugin:shell|execute')],
      ['plugin:shell|spawn', {}, notAllowed('plugin:shell|spawn')],
      ['plugin:shell|kill', {}, notAllowed('plugin:shell|kill')],
      ['plugin:shell|stdin_write', {}, notAllowed('plugin:shell|stdin_write')],
      // Admission comes before hand-over: an unknown service is refused, not "not found".
      ['plugin:nosuch|x', {}, notAllowed('plugin:nosuch|x')],
      ['plugin:shell', {}, notAllowed('plugin:shell')],
      ['plugin:log|log', {}, notAllowed('plugin:log|log')],
      ['plugin:webview|print', {}, notAllowed('plugin:webview|print')],
      ['plugin:window|close', {}, notAllowed('plugin:window|close')],
      ['plugin:window|set_title', { title: 'x' }, notAllowed('plugin:window|set_title')],
      // Without the prefix the call skips admission and no handler of the application knows it.
      ['greet', {}, { rejected: 'Command greet not found' }],
      [
        'plugin:shell|open',
        {},
        {
          rejected:
            'invalid args `path` for command `open`: command open missing required key path',
        },
      ],
      [
        'plugin:shell|open',
        undefined,
        {
          rejected:
            'invalid args `path` for command `open`: command open missing required key path',
        },
      ],
      ['plugin:shell|open', { path: 'https://a' }, { rejected: regexRefusal }],
      ['plugin:shell|open', { path: 'HTTPS://ab' }, { rejected: regexRefusal }],
      ['plugin:shell|open', { path: 'file:///etc/passwd' }, { rejected: regexRefusal }],
      ['plugin:shell|open', { path: 'tel:+41441234567' }, { rejected: regexRefusal }],
      ['plugin:shell|open', { path: '' }, { rejected: regexRefusal }],
      [
        'plugin:shell|open',
        { path: 'https://ab', with: 'netscape' },
        { rejected: 'invalid args `with` for command `open`: unknown program netscape' },
      ],
    ];
    const outcomes: CallOutcome[] = [];
    for (const [command, args] of cases) {
      outcomes.push(await invokeFromPage(app.driver, command, args));
    }
    expect(outcomes.map((outcome, index) => [cases[index][0], outcome])).toEqual(
      cases.map(([command, , outcome]) => [command, outcome]),
    );
    expect(await settledLaunches(app)).toEqual([]);
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
  });

  it('reject arguments of the wrong type with the reader’s own words', async () => {
    const app = await startApp();
    const cases: [Record<string, unknown>, string][] = [
      [{ path: 42 }, 'path'],
      [{ path: ['https://ab'] }, 'path'],
      [{ path: 'https://ab', with: 7 }, 'with'],
    ];
    for (const [args, key] of cases) {
      const outcome = await invokeFromPage(app.driver, 'plugin:shell|open', args);
      expect(outcome, JSON.stringify(args)).toEqual({
        rejected: expect.stringMatching(
          new RegExp(`^invalid args \`${key}\` for command \`open\`: .+`),
        ),
      });
    }
    expect(await settledLaunches(app)).toEqual([]);
  });

  it('admit granted commands and hand an address that fits the pattern to the opener', async () => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    // A granted command of a service this host does not run is admitted, then not found.
    expect(await invokeFromPage(app.driver, 'plugin:window|title')).toEqual({
      rejected: 'Command title not found',
    });
    const opened: [Record<string, unknown>, string[]][] = [
      [{ path: 'https://ab' }, ['https://ab']],
      [{ path: 'https://ab c' }, ['https://ab c']],
      // The pattern needs only its first line; the address goes out whole, tabs and all.
      [{ path: 'https://ab\ncd\tef' }, ['https://ab\ncd\tef']],
      [{ path: 'mailto:ab' }, ['mailto:ab']],
      [{ path: 'tel:0441234567' }, ['tel:0441234567']],
      [{ path: 'https://example.org/a?b="c"&d=$(e)' }, ['https://example.org/a?b="c"&d=$(e)']],
      [{ path: 'https://example.org/x', with: null }, ['https://example.org/x']],
      // The program name is matched without regard to case; "xdg-open" is the default opener.
      [{ path: 'https://example.org/y', with: 'XDG-Open' }, ['https://example.org/y']],
    ];
    for (const [args, launch] of opened) {
      expect(await invokeFromPage(app.driver, 'plugin:shell|open', args)).toEqual({
        resolved: null,
      });
      // Each launch is awaited before the next call, so the record keeps the calls' order.
      await waitFor(`the launch for ${JSON.stringify(args)}`, () =>
        openerLaunches(app).some((line) => line[0] === launch[0]) ? true : undefined,
      );
    }
    expect(await settledLaunches(app)).toEqual(opened.map(([, launch]) => launch));
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
  });

  it('send print to the host, which refuses it, so nothing is printed', async () => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    // The channel's message handler is watched for the command names passing through it.
    const sent = await inPage<string[]>(
      app.driver,
      `const handler = window.webkit.messageHandlers.ipc;
       const prototype = Object.getPrototypeOf(handler);
       const post = prototype.postMessage;
       const commands = [];
       prototype.postMessage = function (message) {
         commands.push(JSON.parse(message).cmd);
         return post.call(this, message);
       };
       try {
         window.print();
       } finally {
         prototype.postMessage = post;
       }
       return commands;`,
    );
    expect(sent).toEqual(['plugin:webview|print']);
    expect(await settledLaunches(app)).toEqual([]);
    expect(await findWindows('Print', { hiddenToo: true })).toEqual([]);
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
  });

  it('carrying a wrong invocation key are dropped without an answer', async () => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    // [what, the key the message carries, or undefined for none]
    const keys: [string, string | undefined][] = [
      ['a made-up key', 'wrong'],
      ['a key of the right form', '0123456789abcdefghij'],
      ['an empty key', ''],
      ['no key', undefined],
    ];
    const sendHandMade = `
      const [address, key, useBridge] = args;
      window.__answers = window.__answers ?? [];
      const bridge = window.__HOST_INTERNALS__;
      const callback = bridge.registerCallback((value) => window.__answers.push([address, 'ok', value]), true);
      const error = bridge.registerCallback((value) => window.__answers.push([address, 'error', value]), true);
      const message = { cmd: 'plugin:shell|open', callback, error, payload: { path: address } };
      if (useBridge) {
        // The bridge's own transport adds the run's key.
        bridge.postMessage(message);
      } else {
        if (key !== null) message.__invokeKey = key;
        window.webkit.messageHandlers.ipc.postMessage(JSON.stringify(message));
      }`;
    for (const [what, key] of keys) {
      await inPage(app.driver, sendHandMade, `https://example.org/${what}`, key ?? null, false);
    }
    // The same hand-made message sent through the bridge's transport is answered and opened,
    // so the dropped ones failed for their key alone.
    const accepted = 'https://example.org/through-the-bridge';
    await inPage(app.driver, sendHandMade, accepted, null, true);
    await waitFor('the answer to the call with the run’s key', async () =>
      ((await app.driver.executeScript('return window.__answers.length')) as number) > 0
        ? true
        : undefined,
    );
    expect(await settledLaunches(app)).toEqual([[accepted]]);
    expect(await app.driver.executeScript('return window.__answers')).toEqual([
      [accepted, 'ok', null],
    ]);
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
  });
});
