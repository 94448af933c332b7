// The shipped build as an ordinary account: its web process in the sandbox that user
// namespaces make, and the start on a system that is not as expected, where it either runs
// with one line saying what it does without or stops with one line saying why.
import { execFileSync } from 'node:child_process';
import { chmodSync, chownSync, mkdirSync } from 'node:fs';
import { createServer, type Server } from 'node:net';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { asAccount } from '../support/accounts';
import { appIdentifier, releaseBinary } from '../support/harness';
import {
  descendants,
  namespace,
  processes,
  variableOf,
  webProcessesBelow,
} from '../support/process_tree';
import {
  launch,
  ownErrorLines,
  pageScriptModule,
  pressKeys,
  windowOf,
  waitForOutput,
  type NativeRun,
} from '../support/native';
import {
  accountDesktop,
  loginEnv,
  newHome,
  testAccount,
  WITHOUT_FOLDER_VARIABLES,
} from './account';

const account = testAccount();
const desktop = accountDesktop(account);
const identifier = appIdentifier(releaseBinary);
const fixtures = resolve(import.meta.dirname, '../fixtures');

/** Whether the system lets the account make user namespaces, which the sandbox is made of. */
function accountMayMakeUserNamespaces(): boolean {
  try {
    execFileSync(
      asAccount(account)[0]!,
      [...asAccount(account).slice(1), 'unshare', '--user', '--map-root-user', 'true'],
      {
        stdio: 'ignore',
      },
    );
    return true;
  } catch {
    return false;
  }
}
const userNamespaces = accountMayMakeUserNamespaces();
if (!userNamespaces) {
  console.warn('skipping the sandbox test: this system gives ordinary users no user namespaces');
}

/** A private mount namespace in which /usr/bin/bwrap is `standIn`; outside it nothing changes. */
const withBwrap = (standIn: string) => [
  'unshare',
  '--mount',
  '--propagation',
  'private',
  'sh',
  '-c',
  'mount --bind "$0" /usr/bin/bwrap && exec "$@"',
  join(fixtures, standIn),
];

const runs: NativeRun[] = [];
afterEach(async () => {
  await Promise.all(runs.splice(0).map((app) => app.stop()));
});

/**
 * Starts the shipped build as the account with `home`, its data folders found there as in a
 * real login; the page reports once it has loaded and runs scripts. Whatever `asRoot` names
 * runs first, as root, and ends by starting the rest.
 */
function start(home: string, asRoot: string[] = [], env: NodeJS.ProcessEnv = {}): NativeRun {
  const app = launch(releaseBinary, {
    wrapper: [...asRoot, ...asAccount(account), ...WITHOUT_FOLDER_VARIABLES],
    env: {
      ...desktop().env,
      ...loginEnv(account, home),
      GTK_MODULES: pageScriptModule,
      PAGE_SCRIPT: 'document.readyState',
      ...env,
    },
  });
  runs.push(app);
  return app;
}

describe('the web process of an ordinary account', () => {
  it.skipIf(!userNamespaces)(
    'runs in a sandbox of user namespaces, with processes and network of its own',
    async () => {
      const app = start(newHome(account));
      const window = await windowOf(app, 'tavroOVAMI');
      await waitForOutput(app, 'page-script-ran');
      const tree = descendants(app.pid);
      const webProcesses = webProcessesBelow(app.pid);
      expect(webProcesses.length).toBeGreaterThan(0);
      for (const web of webProcesses) {
        expect(namespace(web.pid, 'pid')).not.toBe(namespace(app.pid, 'pid'));
        expect(namespace(web.pid, 'net')).not.toBe(namespace(app.pid, 'net'));
        // Made by the account itself, without any privilege of root's.
        expect(namespace(web.pid, 'user')).not.toBe(namespace(app.pid, 'user'));
      }
      expect(tree.some(({ command }) => command.startsWith('/usr/bin/bwrap'))).toBe(true);
      expect(processes().find(({ pid }) => pid === app.pid)?.uid).toBe(account.uid);
      expect(tree.filter(({ uid }) => uid !== account.uid)).toEqual([]);
      expect(ownErrorLines(app)).toEqual([]);

      await pressKeys(window, 'ctrl+q');
      expect(await app.end()).toBe(0);
    },
  );

  const WITHOUT_SANDBOX = [
    {
      standIn: 'failing-bwrap',
      why:
        '/usr/bin/bwrap cannot set up the sandbox here: bwrap: No permissions to create new ' +
        'namespace, likely because the kernel does not allow non-privileged user namespaces.',
    },
    { standIn: 'hanging-bwrap', why: '/usr/bin/bwrap did not answer within 5 seconds' },
  ];

  it.each(WITHOUT_SANDBOX)(
    'runs the page without its sandbox, saying so once, with the $standIn stand-in',
    async ({ standIn, why }) => {
      const app = start(newHome(account), withBwrap(standIn));
      const window = await windowOf(app, 'tavroOVAMI');
      await waitForOutput(app, 'page-script-ran');
      expect(ownErrorLines(app)).toEqual([
        `tavroOVAMI: starting the page without its sandbox: ${why}`,
      ]);
      // No stand-in is left behind, and none started the web process.
      const tree = descendants(app.pid);
      expect(tree.filter(({ name }) => name === 'sleep' || name === 'bwrap')).toEqual([]);
      expect(webProcessesBelow(app.pid)).not.toEqual([]);

      await pressKeys(window, 'ctrl+q');
      expect(await app.end()).toBe(0);
    },
  );
});

describe('the accessibility bus address', () => {
  /** A listening socket owned by the account, as a live bus's is. */
  async function liveSocket(path: string): Promise<Server> {
    const server = createServer();
    await new Promise<void>((done) => server.listen(path, done));
    chownSync(path, account.uid, account.gid);
    return server;
  }

  /**
   * The address the web process was started with: the environment of the sandbox that runs it,
   * as the program handed it to the engine, before the sandbox puts its own proxy's address in.
   */
  function addressOfTheWebProcess(app: NativeRun): string | undefined {
    const launchers = descendants(app.pid).filter(
      ({ name, command }) => name === 'bwrap' && command.includes('/WebKitWebProcess'),
    );
    expect(launchers.length).toBeGreaterThan(0);
    const addresses = new Set(launchers.map(({ pid }) => variableOf(pid, 'AT_SPI_BUS_ADDRESS')));
    expect(addresses.size).toBe(1);
    return [...addresses][0];
  }

  it.skipIf(!userNamespaces)(
    'is read as D-Bus reads it, escaped or a list, and never ends the program',
    async () => {
      const home = newHome(account);
      const gone = join(home, 'gone', 'bus');
      const live = join(home, 'live-bus');
      const server = await liveSocket(live);
      const escape = (path: string) => path.replaceAll('/', '%2f');
      const ignoring = 'ignoring AT_SPI_BUS_ADDRESS';
      // What the web process receives: no address where the bus is gone, and the live bus
      // spelled plainly, which is all the sandbox can bind.
      const CASES = [
        {
          address: `unix:path=${escape(gone)},guid=0123`,
          lines: [`tavroOVAMI: the accessibility bus ${gone} is gone; ${ignoring}`],
          received: undefined,
        },
        {
          address: `unix:path=${gone};unix:path=${gone}-2`,
          lines: [`tavroOVAMI: the accessibility bus ${gone}, ${gone}-2 is gone; ${ignoring}`],
          received: undefined,
        },
        // A live bus anywhere in the list, or escaped, is kept.
        {
          address: `unix:path=${gone};unix:path=${escape(live)}`,
          lines: [],
          received: `unix:path=${live}`,
        },
        {
          address: `unix:path=${live};unix:path=${gone}`,
          lines: [],
          received: `unix:path=${live}`,
        },
        {
          address: `unix:path=${escape(live)},guid=0123`,
          lines: [],
          received: `unix:path=${live}`,
        },
        {
          address: `unix:path=${live},guid=0123`,
          lines: [],
          received: `unix:path=${live},guid=0123`,
        },
        {
          address: `unix:path=${gone}%zz`,
          lines: [
            `tavroOVAMI: the accessibility bus address "unix:path=${gone}%zz" cannot be read; ${ignoring}`,
          ],
          received: undefined,
        },
      ];
      try {
        for (const { address, lines, received } of CASES) {
          const app = start(home, [], { AT_SPI_BUS_ADDRESS: address });
          const window = await windowOf(app, 'tavroOVAMI');
          await waitForOutput(app, 'page-script-ran');
          expect(ownErrorLines(app), address).toEqual(lines);
          expect(addressOfTheWebProcess(app), address).toBe(received);
          // The sandbox stays on either way.
          const tree = descendants(app.pid);
          expect(
            tree.some(({ command }) => command.startsWith('/usr/bin/bwrap')),
            address,
          ).toBe(true);
          await pressKeys(window, 'ctrl+q');
          expect(await app.end(), address).toBe(0);
        }
      } finally {
        server.close();
      }
    },
  );
});

describe('an ordinary account whose folders are not as expected', () => {
  it('stops with one line naming the folder where its home is missing or not writable', async () => {
    const lane = resolve(newHome(account), '..');
    const readOnly = join(lane, 'root-owned-home');
    mkdirSync(readOnly, { mode: 0o755 });
    for (const home of [join(lane, 'no-such-home'), readOnly]) {
      const app = start(home);
      expect(await app.end(), home).toBe(101);
      expect(app.errors(), home).toBe(
        "tavroOVAMI: fatal error on thread 'main': error while running the application: " +
          `cannot create the data folder ${home}/.local/share/${identifier}: Permission denied\n`,
      );
    }
  });

  // The folder is there, so nothing needs creating: the program must still refuse to keep its
  // files where it cannot, rather than let the engine fail later or write out of reach.
  it.each([
    { what: 'another user’s', own: false, mode: 0o700, reason: 'it belongs to another user' },
    { what: 'its own but not writable', own: true, mode: 0o500, reason: 'Permission denied' },
  ])(
    'stops with one line naming the data folder where that folder is $what',
    async ({ own, mode, reason }) => {
      const home = newHome(account);
      const data = join(home, '.local/share', identifier);
      mkdirSync(data, { recursive: true });
      for (const folder of [join(home, '.local'), join(home, '.local/share')]) {
        chownSync(folder, account.uid, account.gid);
      }
      if (own) chownSync(data, account.uid, account.gid);
      chmodSync(data, mode);
      const app = start(home);
      expect(await app.end()).toBe(101);
      expect(app.errors()).toBe(
        "tavroOVAMI: fatal error on thread 'main': error while running the application: " +
          `cannot use the data folder ${data}: ${reason}\n`,
      );
    },
  );
});
