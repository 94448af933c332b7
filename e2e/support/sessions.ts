// The one way the tests start the program: each test file gets a starter, and every session it
// started ends after each test, with its program gone and its data folder removed.
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { startDesktop, type Desktop, type DesktopOptions } from './desktops';
import { removeDataHome, startApp, waitFor, type AppOptions, type AppSession } from './harness';
import { descendants, processesWith, runningProcesses } from './process_tree';

/**
 * Ends a session and waits for the program to exit and for every process it had started (its
 * web and network processes, which write its storage) to end too, so that nothing writes into
 * its data folder any more.
 */
export async function endSession(session: AppSession): Promise<void> {
  const started = new Set(descendants(session.pid).map(({ pid }) => pid));
  await session.quit();
  await waitFor('the program to exit', () => (session.exitStatus() === null ? undefined : true));
  await waitFor('the processes the program started to end', () =>
    runningProcesses().some(({ pid }) => started.has(pid)) ? undefined : true,
  );
}

/**
 * A desktop for the tests of one file: started before the first, stopped after the last.
 * Stopping fails the file when any process of the desktop outlived it.
 */
export function desktopForTests(options: DesktopOptions): () => Desktop {
  let desktop: Desktop | undefined;
  beforeAll(async () => {
    desktop = await startDesktop(options);
  });
  afterAll(async () => {
    const survivors = (await desktop?.stop()) ?? [];
    expect(survivors, 'processes of the desktop still running after it stopped').toEqual([]);
  });
  return () => {
    if (!desktop) throw new Error('the desktop has not started');
    return desktop;
  };
}

/** Desktops that E2E_DESKTOP may name to run a file's tests on instead of the test display. */
const NAMED_DESKTOPS: Record<string, DesktopOptions> = {
  wayland: { display: 'wayland' },
  'window-manager': { display: 'x11', windowManager: true },
};

/** The desktop E2E_DESKTOP names for this file's tests, or undefined for the test display. */
export function namedDesktop(): (() => Desktop) | undefined {
  const name = process.env.E2E_DESKTOP;
  if (!name) return undefined;
  const options = NAMED_DESKTOPS[name];
  if (!options) throw new Error(`E2E_DESKTOP: no desktop named ${name}`);
  return desktopForTests(options);
}

/**
 * Starts sessions for one test file and ends them after each test, removing their data
 * folders once the programs have exited. They show on `desktop`, or on the one E2E_DESKTOP
 * names, or else on the display the tests run under.
 */
export function sessionStarter(
  desktop: (() => Desktop) | undefined = namedDesktop(),
): (options?: AppOptions) => Promise<AppSession> {
  const sessions: AppSession[] = [];
  const dataHomes = new Set<string>();
  afterEach(async () => {
    await Promise.all(sessions.splice(0).map(endSession));
    for (const dataHome of dataHomes) {
      // A process the program started after the session's list was taken (a web process for a
      // reloaded page, say) may still write there: every process given the folder ends first.
      await waitFor('the processes given the data folder to end', () =>
        processesWith(`XDG_CACHE_HOME=${join(dataHome, 'cache')}`).length === 0 ? true : undefined,
      );
      removeDataHome(dataHome);
    }
    dataHomes.clear();
  });
  return async (options = {}) => {
    const session = await startApp({ desktop: desktop?.(), ...options });
    sessions.push(session);
    dataHomes.add(session.dataHome);
    return session;
  };
}
