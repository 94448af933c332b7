import { accessSync, constants } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { AppSession } from '../support/harness';
import {
  drainedHostState,
  inPage,
  invokeFromPage,
  settledLaunches,
  type HostState,
} from '../support/host_helpers';
import { namespace, webProcessesBelow } from '../support/process_tree';
import { sessionStarter } from '../support/sessions';

const startApp = sessionStarter();

const DEFAULT_PATTERN = '^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+';
const regexRefusal = `Scoped command argument at position 0 was found, but failed regex validation ${DEFAULT_PATTERN}`;
const TEN_MEGABYTES = 10 * 1024 * 1024;
// A second round has been seen to add a few hundred bytes; keeping one long address adds 10 MiB.
const HEAP_GROWTH_BOUND = 1024 * 1024;

function executable(path: string): boolean {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

/** One round of abuse from the page; resolves with what it saw, once every call is judged. */
async function flood(app: AppSession): Promise<unknown> {
  return inPage(
    app.driver,
    `const [regexRefusal, size] = args;
     const notAllowed = 'Command plugin:shell|execute not allowed by ACL';
     const invoke = (command, callArgs) =>
       window.__HOST_INTERNALS__.invoke(command, callArgs).then(
         (value) => ({ resolved: value }), (reason) => ({ rejected: reason }));

     // Thousands of calls at once, each refused by the pattern or by admission.
     const calls = [];
     for (let i = 0; i < 5000; i++) {
       calls.push(invoke('plugin:shell|open', { path: 'file:///flood/' + i }));
       if (i % 5 === 0) calls.push(invoke('plugin:shell|execute', { program: 'sh' }));
     }
     const outcomes = await Promise.all(calls);
     const count = (text) => outcomes.filter((o) => o.rejected === text).length;

     // Ten megabytes in one argument: refused by the pattern, or too long to hand to a program.
     const oversized = await Promise.all([
       invoke('plugin:shell|open', { path: 'file:' + 'x'.repeat(size) }),
       invoke('plugin:shell|open', { path: 'https://ab/' + 'x'.repeat(size) }),
     ]);

     // Messages nested far deeper than any call, carried by the bridge's own transport with
     // the run's key (its JSON writer is swapped for one that splices the nesting in). The
     // host drops them unread, so their promises stay pending.
     const original = JSON.stringify;
     let deepSettled = false;
     const nestings = [
       '['.repeat(100000) + ']'.repeat(100000),
       '{"a":'.repeat(100000) + '{}' + '}'.repeat(100000),
       '['.repeat(size),
     ];
     for (const nesting of nestings) {
       JSON.stringify = (value) => original(value).replace('"__deep__"', nesting);
       try {
         window.__HOST_INTERNALS__.invoke('plugin:shell|open', { path: '__deep__' })
           .then(() => { deepSettled = true; }, () => { deepSettled = true; });
       } finally {
         JSON.stringify = original;
       }
     }
     // Page messages reach the host in order: once this call settles, the deep ones have been
     // judged.
     const greeting = await invoke('greet', {});
     return {
       refused: count(regexRefusal),
       notAllowed: count(notAllowed),
       answered: outcomes.length,
       oversized,
       deepSettled,
       greeting,
     };`,
    regexRefusal,
    TEN_MEGABYTES,
  );
}

describe('a page that floods the host', () => {
  it('gets every call answered once, and the host keeps answering and keeps nothing', async () => {
    const app = await startApp();
    const expected = {
      refused: 5000,
      notAllowed: 1000,
      answered: 6000,
      oversized: [
        { rejected: regexRefusal },
        { rejected: 'Scoped shell IO error: Argument list too long' },
      ],
      deepSettled: false,
      greeting: { rejected: 'Command greet not found' },
    };

    // Each round sends over 40 MiB of arguments and 30 MiB of nesting. Once it is answered,
    // nothing of it may stay behind: no route back to a promise, no queued task, and no memory
    // that a second, identical round adds to what the host's allocator has handed out. Keeping
    // only the round's two long addresses would add 20 MiB.
    const rounds: HostState[] = [];
    for (let round = 0; round < 2; round++) {
      expect(await flood(app)).toEqual(expected);
      rounds.push(await drainedHostState(app.driver));
    }
    expect(rounds.map(({ replyRoutes, queuedTasks }) => ({ replyRoutes, queuedTasks }))).toEqual([
      { replyRoutes: 0, queuedTasks: 0 },
      { replyRoutes: 0, queuedTasks: 0 },
    ]);
    expect(rounds[1]!.heapInUse - rounds[0]!.heapInUse).toBeLessThan(HEAP_GROWTH_BOUND);

    // A normal call still goes all the way through to the opener.
    expect(
      await invokeFromPage(app.driver, 'plugin:shell|open', {
        path: 'https://example.com/after-the-flood',
      }),
    ).toEqual({ resolved: null });
    expect(await settledLaunches(app)).toEqual([['https://example.com/after-the-flood']]);
  });
});

const sandboxPrograms = executable('/usr/bin/bwrap') && executable('/usr/bin/xdg-dbus-proxy');
if (!sandboxPrograms) {
  console.warn('skipping the sandbox check: bwrap or xdg-dbus-proxy is not installed');
}

describe('the web process', () => {
  it.skipIf(!sandboxPrograms)(
    'runs the page in a sandbox with processes and network of its own',
    async () => {
      const app = await startApp();
      const pid = app.pid;
      const webProcesses = webProcessesBelow(pid);
      expect(webProcesses.length).toBeGreaterThan(0);
      for (const web of webProcesses) {
        expect(namespace(web.pid, 'pid')).not.toBe(namespace(pid, 'pid'));
        expect(namespace(web.pid, 'net')).not.toBe(namespace(pid, 'net'));
      }
      // Sandboxed, the page keeps its preferences: its local storage takes and gives back a value.
      await app.driver.executeScript('localStorage.setItem("robustness-probe", "kept")');
      expect(
        await app.driver.executeScript('return localStorage.getItem("robustness-probe")'),
      ).toBe('kept');
    },
  );
});
