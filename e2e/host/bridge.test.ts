import { describe, expect, it } from 'vitest';
import { waitFor } from '../support/harness';
import { inPage, markPage, pageState, PAGE_ORIGIN, settledLaunches } from '../support/host_helpers';
import { reusedSessionStarter } from '../support/sessions';
import type { WebDriver } from 'selenium-webdriver';

const startApp = reusedSessionStarter();

/** The bridge as the page sees it: members, their kinds and how they are held. */
function bridgeShape(driver: WebDriver): Promise<unknown> {
  return inPage(
    driver,
    `const held = (owner, name) => {
       const descriptor = Object.getOwnPropertyDescriptor(owner, name);
       return descriptor && {
         kind: typeof descriptor.value,
         writable: descriptor.writable,
         configurable: descriptor.configurable,
       };
     };
     const bridge = window.__HOST_INTERNALS__;
     const members = {};
     for (const name of ['invoke', 'postMessage', 'ipc', 'registerCallback',
                         'unregisterCallback', 'runCallback', 'toAssetUrl', 'metadata',
                         'callPattern']) {
       members[name] = held(bridge, name);
     }
     return {
       globals: {
         __HOST_INTERNALS__: held(window, '__HOST_INTERNALS__'),
         isHostApp: held(window, 'isHostApp'),
         ipc: held(window, 'ipc'),
       },
       isHostApp: window.isHostApp,
       channel: { post: typeof window.ipc.postMessage, frozen: Object.isFrozen(window.ipc) },
       members,
       metadata: bridge.metadata,
       metadataFrozen: Object.isFrozen(bridge.metadata) &&
         Object.isFrozen(bridge.metadata.currentWindow) &&
         Object.isFrozen(bridge.metadata.currentWebview),
       callPattern: bridge.callPattern,
       path: bridge.plugins.path,
     };`,
  );
}

const fixed = (kind: string) => ({ kind, writable: false, configurable: false });

const expectedShape = {
  // Not writable and not configurable: a page script could neither have made these first
  // (the bridge script keeps an existing object) nor replace them afterwards.
  globals: {
    __HOST_INTERNALS__: fixed('object'),
    isHostApp: fixed('boolean'),
    ipc: fixed('object'),
  },
  isHostApp: true,
  channel: { post: 'function', frozen: true },
  members: {
    invoke: fixed('function'),
    postMessage: fixed('function'),
    ipc: fixed('function'),
    registerCallback: fixed('function'),
    unregisterCallback: fixed('function'),
    runCallback: fixed('function'),
    toAssetUrl: fixed('function'),
    metadata: fixed('object'),
    callPattern: fixed('object'),
  },
  metadata: { currentWindow: { label: 'main' }, currentWebview: { label: 'main' } },
  metadataFrozen: true,
  callPattern: { pattern: 'plain' },
  path: { sep: '/', delimiter: ':' },
};

describe('the bridge', () => {
  it('is in place with all its members when the page has loaded', async () => {
    const app = await startApp();
    expect(await bridgeShape(app.driver)).toEqual(expectedShape);
  });

  it('is installed again on a reload and on a navigation within the page origin', async () => {
    const app = await startApp();
    const reloads: [string, () => Promise<void>, string][] = [
      ['reload', () => app.driver.navigate().refresh(), PAGE_ORIGIN],
      [
        'navigation',
        () => app.driver.executeScript(`location.href = '${PAGE_ORIGIN}/index?again';`),
        `${PAGE_ORIGIN}/index?again`,
      ],
    ];
    for (const [what, load, address] of reloads) {
      const mark = await markPage(app.driver);
      await load();
      await waitFor(`a new document after the ${what}`, async () => {
        const state = await pageState(app.driver);
        const ready = await app.driver.executeScript('return document.readyState');
        return state.mark !== mark && ready === 'complete' ? true : undefined;
      });
      expect((await pageState(app.driver)).href, what).toBe(address);
      expect(await bridgeShape(app.driver), what).toEqual(expectedShape);
    }
    // The bridge of the new document still reaches the host.
    expect(await settledLaunches(app)).toEqual([]);
  });

  it('cannot be replaced or changed by page scripts', async () => {
    const app = await startApp();
    const attempts = await inPage<Record<string, string>>(
      app.driver,
      `// Strict code, where a refused write throws instead of passing silently.
       const tries = (function () {
         'use strict';
         const bridge = window.__HOST_INTERNALS__;
         return {
           'replace the bridge': () => { window.__HOST_INTERNALS__ = {}; },
           'delete the bridge': () => { delete window.__HOST_INTERNALS__; },
           'clear the marker': () => { window.isHostApp = false; },
           'replace the channel': () => { window.ipc = { postMessage() {} }; },
           'replace the channel function': () => { window.ipc.postMessage = () => {}; },
           'replace invoke': () => { bridge.invoke = () => null; },
           'replace the transport': () => { bridge.postMessage = () => {}; },
           'relabel the window': () => { bridge.metadata.currentWindow.label = 'other'; },
           'change the call pattern': () => { bridge.callPattern.pattern = 'other'; },
           'change the path separator': () => { bridge.plugins.path.sep = ':'; },
         };
       })();
       const outcome = {};
       for (const [name, attempt] of Object.entries(tries)) {
         try {
           attempt();
           outcome[name] = 'allowed';
         } catch (error) {
           outcome[name] = error.name;
         }
       }
       return outcome;`,
    );
    const refused = [
      'replace the bridge',
      'delete the bridge',
      'clear the marker',
      'replace the channel',
      'replace the channel function',
      'replace invoke',
      'replace the transport',
      'relabel the window',
      'change the call pattern',
      'change the path separator',
    ];
    expect(attempts).toEqual(Object.fromEntries(refused.map((name) => [name, 'TypeError'])));
    expect(await bridgeShape(app.driver)).toEqual(expectedShape);
  });

  it('offers the asset address helper and the one-shot callback registry', async () => {
    const app = await startApp();
    const helpers = await inPage<Record<string, unknown>>(
      app.driver,
      `const bridge = window.__HOST_INTERNALS__;
       const calls = { once: [], kept: [], removed: [] };
       const once = bridge.registerCallback((value) => calls.once.push(value), true);
       const kept = bridge.registerCallback((value) => calls.kept.push(value), false);
       const removed = bridge.registerCallback((value) => calls.removed.push(value), true);
       bridge.unregisterCallback(removed);
       for (const value of [1, 2]) {
         bridge.runCallback(once, value);
         bridge.runCallback(kept, value);
         bridge.runCallback(removed, value);
       }
       bridge.unregisterCallback(kept);
       const ids = [once, kept, removed];
       return {
         calls,
         idsAreUnsigned32: ids.every((id) => Number.isInteger(id) && id >= 0 && id < 2 ** 32),
         idsDiffer: new Set(ids).size === ids.length,
         addresses: [
           bridge.toAssetUrl('/home/user/a b#1.png'),
           bridge.toAssetUrl('photo.png', 'stream'),
         ],
       };`,
    );
    expect(helpers).toEqual({
      calls: { once: [1], kept: [1, 2], removed: [] },
      idsAreUnsigned32: true,
      idsDiffer: true,
      addresses: [
        'asset://localhost/%2Fhome%2Fuser%2Fa%20b%231.png',
        'stream://localhost/photo.png',
      ],
    });
  });
});
