import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { chownSync, mkdtempSync, readFileSync, readdirSync, existsSync, rmSync } from 'node:fs';
import type { Readable } from 'node:stream';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { Builder, Capabilities, type WebDriver } from 'selenium-webdriver';

const run = promisify(execFile);
const repository = resolve(import.meta.dirname, '../..');
export const automationBinary = join(repository, 'build/program/automation/tavroOVAMI');
const recordExit = join(repository, 'e2e/fixtures/record-exit');

/** A running copy of the program, driven through its own WebKitWebDriver. */
export interface AppSession {
  driver: WebDriver;
  dataHome: string;
  exitFile: string;
  openerLog: string;
  /** The exit status once the program has ended, or null while it runs. */
  exitStatus(): number | null;
  quit(): Promise<void>;
}

export interface AppOptions {
  /** Reuse a data folder, to see what a previous run stored. */
  dataHome?: string;
  /** The web view's preferred language, as a locale such as "de_CH.UTF-8". */
  locale?: string;
  /** The desktop to show the window on; without one, the display the tests run under. */
  desktop?: Desktop;
  /** More variables for the program, such as GDK_SCALE. */
  env?: NodeJS.ProcessEnv;
  /** The executable to drive; the automation build unless given. */
  binary?: string;
  /** Return as soon as the session exists, without waiting for the page to finish loading. */
  early?: boolean;
  /** Runs the WebDriver server, and so the program, through another program, such as setpriv. */
  wrapper?: string[];
}

export async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined> | T | undefined,
  timeoutMs = 20_000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch {
      // not ready yet
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export { waitFor };

/** A WebKitWebDriver server of its own. */
export interface WebDriverServer {
  /** Where it answers, for a WebDriver client. */
  address: string;
  stop(): void;
}

/**
 * Starts WebKitWebDriver on a free port with this environment, which the program it starts
 * inherits, and returns once it answers. Nothing stays behind when it never does.
 */
export async function startWebDriver(
  env: NodeJS.ProcessEnv,
  wrapper: string[] = [],
): Promise<WebDriverServer> {
  const port = await freePort();
  const address = `http://127.0.0.1:${port}`;
  // A wrapper (such as setpriv for another account) runs the server, and so the program.
  const [command, ...args] = [...wrapper, 'WebKitWebDriver', `--port=${port}`];
  const server: ChildProcess = spawn(command!, args, {
    env,
    stdio: 'ignore',
  });
  const stop = () => {
    server.kill();
  };
  try {
    await waitFor('the WebDriver server', async () => {
      const response = await fetch(`${address}/status`);
      return response.ok ? true : undefined;
    });
  } catch (error) {
    stop();
    throw error;
  }
  return { address, stop };
}

export function newDataHome(): string {
  return mkdtempSync(join(tmpdir(), 'tavro-e2e-'));
}

export async function startApp(options: AppOptions = {}): Promise<AppSession> {
  const binary = options.binary ?? automationBinary;
  if (!existsSync(binary)) throw new Error(`missing ${binary}: make e2e-program`);
  const dataHome = options.dataHome ?? newDataHome();
  const exitFile = join(dataHome, `exit-${Date.now()}-${Math.random()}`);
  const openerLog = join(dataHome, 'opener.log');
  const env: NodeJS.ProcessEnv = {
    ...(options.desktop?.env ?? process.env),
    ...options.env,
    XDG_DATA_HOME: join(dataHome, 'data'),
    XDG_CACHE_HOME: join(dataHome, 'cache'),
    XDG_CONFIG_HOME: join(dataHome, 'config'),
    APP_UNDER_TEST: binary,
    APP_EXIT_FILE: exitFile,
    OPENER_LOG: openerLog,
  };
  if (options.locale) {
    env.LANG = options.locale;
    env.LC_ALL = options.locale;
    env.LANGUAGE = options.locale.split('.')[0];
  }
  const server = await startWebDriver(env, options.wrapper);
  const capabilities = new Capabilities({
    browserName: 'tavroOVAMI',
    'webkitgtk:browserOptions': { binary: recordExit, args: [] },
  });
  let driver: WebDriver;
  try {
    driver = await new Builder().usingServer(server.address).withCapabilities(capabilities).build();
  } catch (error) {
    server.stop();
    throw error;
  }
  try {
    if (!options.early)
      await waitFor('the page', async () =>
        (await driver.executeScript('return document.readyState')) === 'complete'
          ? true
          : undefined,
      );
  } catch (error) {
    // The caller never gets a session to end, so nothing may stay behind.
    await driver.quit().catch(() => undefined);
    server.stop();
    throw error;
  }

  const exitStatus = () =>
    existsSync(exitFile) ? Number(readFileSync(exitFile, 'utf8').trim()) : null;
  return {
    driver,
    dataHome,
    exitFile,
    openerLog,
    exitStatus,
    async quit() {
      try {
        if (exitStatus() === null) await driver.quit();
      } catch {
        // the program may already have ended
      }
      server.stop();
    },
  };
}

export function removeDataHome(dataHome: string): void {
  rmSync(dataHome, { recursive: true, force: true });
}

/** The launches the recording opener has seen, each as its argument list. */
export function openerLaunches(session: AppSession): string[][] {
  if (!existsSync(session.openerLog)) return [];
  return readFileSync(session.openerLog, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line) as string[]);
}

// Desktops. Each test file that needs more than the bare X server the tests run under starts a
// desktop of its own: a display (an Xvfb X server, or a headless weston compositor drawing in
// software), a session bus, and where asked a window manager and the accessibility bus. Every
// process of it carries a mark in its environment, so that stopping it can prove that nothing
// outlived it.

export interface DesktopOptions {
  /** An Xvfb X server, or a headless Wayland compositor with no X server at all. */
  display: 'x11' | 'wayland';
  /** Start a window manager on the X server. */
  windowManager?: boolean;
  /** Start the accessibility bus, through which assistive technology reads the windows. */
  accessibility?: boolean;
  /** The account that owns the desktop and runs its programs, when not the tests' own. */
  account?: { uid: number; gid: number };
}

export interface Desktop {
  /** The environment of every program on this desktop: its display, buses and mark. */
  env: NodeJS.ProcessEnv;
  /** Runs a program on this desktop and returns what it printed. */
  run(program: string, args: string[]): Promise<string>;
  /**
   * Ends everything the desktop started and returns the command lines of the processes of
   * the desktop that were still alive and had to be killed: none when all ended as they should.
   */
  stop(): Promise<string[]>;
}

const MARK = 'TAVRO_DESKTOP';
// What the display and the buses are known by; a desktop sets its own or none.
const DESKTOP_VARIABLES = [
  'DISPLAY',
  'WAYLAND_DISPLAY',
  'XAUTHORITY',
  'GDK_BACKEND',
  'DBUS_SESSION_BUS_ADDRESS',
  'AT_SPI_BUS_ADDRESS',
  'NO_AT_BRIDGE',
  'XDG_RUNTIME_DIR',
  'XDG_SESSION_TYPE',
];

/** The first line a child writes to `stream`. */
function firstLine(stream: Readable, what: string, child: ChildProcess): Promise<string> {
  return new Promise((done, fail) => {
    let text = '';
    const onData = (chunk: Buffer) => {
      text += chunk.toString();
      const end = text.indexOf('\n');
      if (end >= 0) {
        stream.off('data', onData);
        done(text.slice(0, end).trim());
      }
    };
    stream.on('data', onData);
    child.once('exit', (code) =>
      fail(new Error(`${what} ended (status ${code}) before it was ready`)),
    );
    child.once('error', (error) => fail(new Error(`cannot start ${what}: ${error.message}`)));
  });
}

/** The processes whose environment carries `mark`, with their command lines. */
function markedProcesses(mark: string): { pid: number; command: string }[] {
  const found: { pid: number; command: string }[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (!environment.includes(`${MARK}=${mark}`)) continue;
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').join(' ').trim();
      // A zombie has ended; only its parent's wait is missing.
      const state = readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1]?.[0];
      if (state !== 'Z') found.push({ pid: Number(entry), command });
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return found;
}

function ended(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => child.once('exit', () => done()));
}

export async function startDesktop(options: DesktopOptions): Promise<Desktop> {
  const mark = randomUUID();
  const runtimeDir = mkdtempSync(join(tmpdir(), 'tavro-desktop-'));
  const env: NodeJS.ProcessEnv = { ...process.env };
  for (const name of DESKTOP_VARIABLES) delete env[name];
  env[MARK] = mark;
  env.XDG_RUNTIME_DIR = runtimeDir;
  const account = options.account;
  if (account) chownSync(runtimeDir, account.uid, account.gid);
  const asAccount = (program: string, args: string[]): [string, string[]] =>
    account
      ? [
          'setpriv',
          [
            `--reuid=${account.uid}`,
            `--regid=${account.gid}`,
            '--clear-groups',
            '--',
            program,
            ...args,
          ],
        ]
      : [program, args];
  // Settings live in memory: no settings daemon is started on the session bus.
  env.GSETTINGS_BACKEND = 'memory';
  if (!options.accessibility) env.NO_AT_BRIDGE = '1';

  // Each child leads a process group of its own, so that stopping reaches its children too.
  const children: { what: string; child: ChildProcess }[] = [];
  const start = (what: string, program: string, args: string[], stdio: ('ignore' | 'pipe')[]) => {
    const child = spawn(...asAccount(program, args), { env, detached: true, stdio });
    child.on('error', () => undefined);
    children.push({ what, child });
    return child;
  };

  const stop = async (): Promise<string[]> => {
    for (const { child } of [...children].reverse()) {
      if (child.stdin) child.stdin.end();
      else child.kill('SIGTERM');
      await Promise.race([ended(child), new Promise((r) => setTimeout(r, 5_000))]);
    }
    // The session bus ends the services it started; give them a moment to notice.
    const deadline = Date.now() + 5_000;
    let survivors = markedProcesses(mark);
    while (survivors.length > 0 && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 100));
      survivors = markedProcesses(mark);
    }
    for (const { pid } of survivors) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    for (const { child } of children) {
      try {
        if (child.pid) process.kill(-child.pid, 'SIGKILL');
      } catch {
        // the group has ended
      }
    }
    rmSync(runtimeDir, { recursive: true, force: true });
    return survivors.map(({ command }) => command);
  };

  const desktop: Desktop = {
    env,
    async run(program, args) {
      const { stdout } = await run(...asAccount(program, args), { env });
      return stdout;
    },
    stop,
  };
  try {
    // The session bus comes first: everything after it finds it in its environment. It lives
    // until its input is closed.
    const bus = start(
      'the session bus',
      'dbus-run-session',
      ['--', 'sh', '-c', 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat >/dev/null'],
      ['pipe', 'pipe', 'ignore'],
    );
    env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus.stdout!, 'the session bus', bus);

    if (options.display === 'x11') {
      const server = start(
        'the X server',
        'Xvfb',
        ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
        ['ignore', 'ignore', 'ignore', 'pipe'],
      );
      env.DISPLAY = `:${await firstLine(server.stdio[3] as Readable, 'the X server', server)}`;
      env.GDK_BACKEND = 'x11';
      env.XDG_SESSION_TYPE = 'x11';
      if (options.windowManager) {
        start(
          'the window manager',
          'metacity',
          ['--sm-disable', '--no-composite'],
          ['ignore', 'ignore', 'ignore'],
        );
        await waitFor('the window manager', async () =>
          (await desktop.run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])).includes('window id')
            ? true
            : undefined,
        );
      }
    } else {
      const socket = `wayland-tavro-${mark.slice(0, 8)}`;
      start(
        'the compositor',
        'weston',
        [
          '--backend=headless-backend.so',
          '--use-pixman',
          '--no-config',
          '--idle-time=0',
          '--width=1280',
          '--height=1024',
          `--socket=${socket}`,
        ],
        ['ignore', 'ignore', 'ignore'],
      );
      await waitFor('the compositor', () =>
        existsSync(join(runtimeDir, socket)) ? true : undefined,
      );
      env.WAYLAND_DISPLAY = socket;
      env.GDK_BACKEND = 'wayland';
      env.XDG_SESSION_TYPE = 'wayland';
    }

    if (options.accessibility) {
      start(
        'the accessibility bus',
        '/usr/libexec/at-spi-bus-launcher',
        ['--launch-immediately'],
        ['ignore', 'ignore', 'ignore'],
      );
      await waitFor('the accessibility bus', async () => {
        const answer = await desktop.run('gdbus', [
          'call',
          '--session',
          '--dest=org.a11y.Bus',
          '--object-path=/org/a11y/bus',
          '--method=org.a11y.Bus.GetAddress',
        ]);
        return answer.includes('unix:') ? true : undefined;
      });
    }
  } catch (error) {
    await stop();
    throw error;
  }
  return desktop;
}
