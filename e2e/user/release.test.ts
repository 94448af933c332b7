// The shipped build as an ordinary account: its web process in the sandbox that user
// namespaces make, and the start on a system that is not as expected, where it either runs
// with one line saying what it does without or stops with one line saying why.
import { execFileSync } from 'node:child_process';
import { chmodSync, chownSync, mkdirSync, readlinkSync } from 'node:fs';
import { createServer, type Server } from 'node:net';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { releaseBinary } from '../support/host_helpers';
import { descendants, processes } from '../support/process_tree';
import {
  launch,
  pageScriptModule,
  pressKeys,
  windowOf,
  waitForOutput,
  type NativeRun,
} from '../support/native';
import {
  accountDesktop,
  asAccount,
  loginEnv,
  newHome,
  testAccount,
  WITHOUT_FOLDER_VARIABLES,
} from './account';

const account = testAccount();
const desktop = accountDesktop(account);
const identifier = 'com.example.ovami';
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

const namespace = (pid: number, kind: string) => readlinkSync(`/proc/${pid}/ns/${kind}`);

/** The lines the program itself wrote to standard error (WebKit's own warnings aside). */
const ownErrorLines = (app: NativeRun) =>
  app
    .errors()
    .split('\n')
    .filter((line) => line.startsWith('tavroOVAMI:'));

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
      const webProcesses = tree.filter(({ name }) => name.startsWith('WebKitWebProces'));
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
      expect(tree.some(({ name }) => name.startsWith('WebKitWebProces'))).toBe(true);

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

  it('is read as D-Bus reads it, escaped or a list, and never ends the program', async () => {
    const home = newHome(account);
    const gone = join(home, 'gone', 'bus');
    const live = join(home, 'live-bus');
    const server = await liveSocket(live);
    const escape = (path: string) => path.replaceAll('/', '%2f');
    const ignoring = 'ignoring AT_SPI_BUS_ADDRESS';
    const CASES = [
      {
        address: `unix:path=${escape(gone)},guid=0123`,
        lines: [`tavroOVAMI: the accessibility bus ${gone} is gone; ${ignoring}`],
      },
      {
        address: `unix:path=${gone};unix:path=${gone}-2`,
        lines: [`tavroOVAMI: the accessibility bus ${gone}, ${gone}-2 is gone; ${ignoring}`],
      },
      // A live bus anywhere in the list, or escaped, is kept.
      { address: `unix:path=${gone};unix:path=${escape(live)}`, lines: [] },
      { address: `unix:path=${live};unix:path=${gone}`, lines: [] },
      { address: `unix:path=${escape(live)},guid=0123`, lines: [] },
      {
        address: `unix:path=${gone}%zz`,
        lines: [
          `tavroOVAMI: the accessibility bus address "unix:path=${gone}%zz" cannot be read; ${ignoring}`,
        ],
      },
    ];
    try {
      for (const { address, lines } of CASES) {
        const app = start(home, [], { AT_SPI_BUS_ADDRESS: address });
        const window = await windowOf(app, 'tavroOVAMI');
        await waitForOutput(app, 'page-script-ran');
        expect(ownErrorLines(app), address).toEqual(lines);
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
  });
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

  it('stops with one line naming the folder where its data folder is another user’s', async () => {
    const home = newHome(account);
    const data = join(home, '.local/share', identifier);
    mkdirSync(data, { recursive: true, mode: 0o700 });
    for (const folder of [join(home, '.local'), join(home, '.local/share')]) {
      chownSync(folder, account.uid, account.gid);
    }
    chmodSync(data, 0o700);
    const app = start(home);
    expect(await app.end()).toBe(101);
    expect(app.errors()).toBe(
      "tavroOVAMI: fatal error on thread 'main': error while running the application: " +
        `cannot use the data folder ${data}: it belongs to another user\n`,
    );
  });
});
