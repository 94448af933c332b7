import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { chownSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import type { Readable } from 'node:stream';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { asAccount, type AccountIds } from './accounts';
import { processesWith } from './process_tree';
import { waitFor } from './waiting';

const run = promisify(execFile);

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
  account?: AccountIds;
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
  const asOwner = (program: string, args: string[]): [string, string[]] => {
    const [command, ...words] = [...(account ? asAccount(account) : []), program, ...args];
    return [command!, words];
  };
  // Settings live in memory: no settings daemon is started on the session bus.
  env.GSETTINGS_BACKEND = 'memory';
  if (!options.accessibility) env.NO_AT_BRIDGE = '1';

  // Each child leads a process group of its own, so that stopping reaches its children too.
  const children: { what: string; child: ChildProcess }[] = [];
  const start = (what: string, program: string, args: string[], stdio: ('ignore' | 'pipe')[]) => {
    const child = spawn(...asOwner(program, args), { env, detached: true, stdio });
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
    const marked = () => processesWith(`${MARK}=${mark}`);
    let survivors = marked();
    while (survivors.length > 0 && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 100));
      survivors = marked();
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
      const { stdout } = await run(...asOwner(program, args), { env });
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
