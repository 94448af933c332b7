// The one way the tests start the program: each test file gets a starter, and every session it
// started ends after each test, with its program gone and its data folder removed.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { startDesktop, type Desktop, type DesktopOptions } from './desktops';
import { removeDataHome, startApp, waitFor, type AppOptions, type AppSession } from './harness';
import { settledLaunches } from './host_helpers';
import { descendants, processesWith, runningProcesses } from './process_tree';

/** The address the program loads its page from. */
const PAGE_ADDRESS = 'apphost://localhost';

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

/**
 * A starter for the tests of one file that need no fresh start of the program: the first test
 * starts one, and every later test gets the same program back with its page as a start leaves
 * it — local and session storage emptied, the page's document loaded anew at the page's address
 * in its one window, every call the last test left running on the host's workers ended and
 * every opener it launched gone, and only then the opener's log emptied. A program that has
 * ended, that shows a second window, or whose page cannot be loaded anew is ended and replaced
 * by a fresh start. The program ends after the file's last test, as every process it started
 * must.
 * Only for tests that start the program with no options and once. What the engine remembers
 * outside the page's storage stays: the permissions it saw refused, say. A test that needs a
 * fresh start (a restart on the same data folder, the first look, a fault, the window's own
 * state, what the engine remembers) starts its own with `sessionStarter`.
 */
export function reusedSessionStarter(
  desktop: (() => Desktop) | undefined = namedDesktop(),
): () => Promise<AppSession> {
  let session: AppSession | undefined;
  let handedOut = false;
  const end = async () => {
    const ending = session;
    session = undefined;
    if (!ending) return;
    await endSession(ending);
    await waitFor('the processes given the data folder to end', () =>
      processesWith(`XDG_CACHE_HOME=${join(ending.dataHome, 'cache')}`).length === 0
        ? true
        : undefined,
    );
    removeDataHome(ending.dataHome);
  };
  afterEach(() => {
    handedOut = false;
  });
  afterAll(end);
  return async () => {
    if (handedOut) throw new Error('a test of a reused program starts it once');
    handedOut = true;
    if (session && !(await pageLoadedAnew(session))) await end();
    session ??= await startApp({ desktop: desktop?.() });
    return session;
  };
}

/**
 * Brings a program's page back to where a start leaves it; false where it cannot be brought
 * back so.
 */
async function pageLoadedAnew(session: AppSession): Promise<boolean> {
  const { driver } = session;
  try {
    if (session.exitStatus() !== null) return false;
    const windows = await driver.getAllWindowHandles();
    if (windows.length !== 1) return false;
    await driver.switchTo().window(windows[0]!);
    await driver.switchTo().defaultContent();
    const old = `reused-${Date.now()}-${Math.random()}`;
    await driver.executeScript(
      `localStorage.clear(); sessionStorage.clear(); window.__reusedMark = arguments[0];
       location.replace(arguments[1]);`,
      old,
      PAGE_ADDRESS,
    );
    await waitFor('the page loaded anew', async () =>
      (await driver.executeScript(
        `return document.readyState === 'complete' && location.href === arguments[1] &&
                window.__reusedMark !== arguments[0];`,
        old,
        PAGE_ADDRESS,
      ))
        ? true
        : undefined,
    );
    // What the opener recorded for the tests before is theirs, also what their calls still
    // running would record: the host answers the new page only once the calls the old one sent
    // have run, and the openers they launched are waited for.
    await settledLaunches(session);
    writeFileSync(session.openerLog, '');
    return true;
  } catch {
    return false;
  }
}
