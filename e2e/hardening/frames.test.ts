import { describe, expect, it } from 'vitest';
import { By } from 'selenium-webdriver';
import { inPage, markPage, pageState, PAGE_ORIGIN, settledLaunches } from '../support/host_helpers';
import { reusedSessionStarter } from '../support/sessions';

const startApp = reusedSessionStarter();

// [frame, how its element is set up, whether the page's own document runs in it]
const frames: [string, string, boolean][] = [
  ['a frame of the page origin', `frame.src = '${PAGE_ORIGIN}/';`, true],
  ['a frame of the entry document', `frame.src = '${PAGE_ORIGIN}/index.html';`, true],
  ['a srcdoc frame', `frame.srcdoc = '<p>inline</p>';`, false],
  ['a data frame', `frame.src = 'data:text/html,<p>data</p>';`, false],
  ['an about:blank frame', `frame.src = 'about:blank';`, false],
  ['a frame without an address', '', false],
];

describe('frames inside the page', () => {
  it.each(frames)('%s gets no bridge and cannot reach the host', async (_, setUp, pageDocument) => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    // The frame is given the time to load, or to be refused; either way it is looked into.
    await inPage(
      app.driver,
      `const frame = document.createElement('iframe');
       frame.id = 'probe';
       ${setUp}
       const loaded = new Promise((done) => frame.addEventListener('load', done));
       document.body.appendChild(frame);
       await Promise.race([loaded, new Promise((done) => setTimeout(done, 2000))]);`,
    );
    if (pageDocument) {
      // The page's own document loads in the frame, its script and all, without the bridge.
      expect(
        await app.driver.executeScript(
          'return document.getElementById("probe").contentDocument.getElementById("root").childElementCount',
        ),
      ).toBeGreaterThan(0);
    }
    await app.driver.switchTo().frame(await app.driver.findElement(By.id('probe')));
    const inside = await inPage<Record<string, string>>(
      app.driver,
      `const found = {
         bridge: typeof window.__HOST_INTERNALS__,
         marker: typeof window.isHostApp,
         channel: typeof window.ipc,
       };
       // The web view's message handler is reachable from every frame: messages made by hand
       // reach the host, which drops them for their key.
       const handler = window.webkit && window.webkit.messageHandlers.ipc;
       found.handler = typeof handler;
       const message = (key) => JSON.stringify({
         cmd: 'plugin:shell|open', callback: 1, error: 2,
         payload: { path: 'https://example.org/from-a-frame' }, __invokeKey: key,
       });
       if (handler) {
         handler.postMessage(message(undefined));
         handler.postMessage(message('wrong'));
       }
       return found;`,
    );
    expect(inside).toEqual({
      bridge: 'undefined',
      marker: 'undefined',
      channel: 'undefined',
      handler: 'object',
    });
    expect(await settledLaunches(app)).toEqual([]);
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
  });
});
