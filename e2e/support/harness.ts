// The program under test: its builds, the identifier they were built with, and the one way the
// tests start it. Every start gets data folders of its own and the same environment; the
// program is then either driven through WebKitWebDriver (startApp) or run directly with its
// output read (launch, in native.ts).
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { Builder, Capabilities, type WebDriver } from 'selenium-webdriver';
import { driverForTests, variantFolder } from './backend';
import type { Desktop } from './desktops';
import { processExists, processIdIn } from './process_tree';
import { startWebDriver } from './webdriver';
import { waitFor } from './waiting';

// The name that most test files wait with; it lives with the other waits.
export { waitFor };

const repository = resolve(import.meta.dirname, '../..');
/** The build with automation on and the recording opener, which the tests drive. */
export const automationBinary = join(
  repository,
  'build/program',
  variantFolder('automation'),
  'tavroOVAMI',
);
/** The build as shipped, tested from outside. */
export const releaseBinary = join(
  repository,
  'build/program',
  variantFolder('release'),
  'tavroOVAMI',
);
// Runs the program, writing down its id as it starts and its exit status once it ends.
const recordRun = join(repository, 'e2e/fixtures/record-run');

/**
 * The application identifier `binary` was built with, as the settings of the build tree it lies
 * in hold it (a variant's folder is inside that tree): the tests follow whatever the packager
 * chose.
 */
export function appIdentifier(binary: string = automationBinary): string {
  let tree = dirname(binary);
  while (!existsSync(join(tree, 'CMakeCache.txt')) && dirname(tree) !== tree) tree = dirname(tree);
  const settings = join(tree, 'CMakeCache.txt');
  const identifier = /^APP_IDENTIFIER:\w+=(.*)$/m.exec(readFileSync(settings, 'utf8'))?.[1];
  if (!identifier) throw new Error(`${settings} names no APP_IDENTIFIER`);
  return identifier;
}

export function newDataHome(): string {
  return mkdtempSync(join(tmpdir(), 'tavro-e2e-'));
}

/**
 * The engine's own processes (the network process writing the page's storage and caches) may
 * still finish writing there for a moment after the program has ended: a folder that fills while
 * it is removed is removed again.
 */
export function removeDataHome(dataHome: string): void {
  rmSync(dataHome, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

/** How to start the program, whichever way it is then run. */
export interface ProgramOptions {
  /** Reuse a data folder, to see what a previous run stored. */
  dataHome?: string;
  /** The web view's preferred language, as a locale such as "de_CH.UTF-8". */
  locale?: string;
  /** The desktop to show the window on; without one, the display the tests run under. */
  desktop?: Desktop;
  /** More variables for the program, such as GDK_SCALE; they win over the data folders'. */
  env?: NodeJS.ProcessEnv;
  /** Runs the program through another program, such as setpriv for another account. */
  wrapper?: string[];
}

/** What one start of the program is given: its executable, data folder and environment. */
export interface ProgramRun {
  binary: string;
  dataHome: string;
  /** Where the recording opener writes the launches it is handed. */
  openerLog: string;
  env: NodeJS.ProcessEnv;
}

/** The one preparation of a start: the data folders, the opener's log, the language. */
export function prepareRun(binary: string, options: ProgramOptions = {}): ProgramRun {
  if (!existsSync(binary)) throw new Error(`missing ${binary}: make build e2e-program`);
  const dataHome = options.dataHome ?? newDataHome();
  const openerLog = join(dataHome, 'opener.log');
  const env: NodeJS.ProcessEnv = {
    ...(options.desktop?.env ?? process.env),
    XDG_DATA_HOME: join(dataHome, 'data'),
    XDG_CACHE_HOME: join(dataHome, 'cache'),
    XDG_CONFIG_HOME: join(dataHome, 'config'),
    OPENER_LOG: openerLog,
    ...options.env,
  };
  if (options.locale) {
    env.LANG = options.locale;
    env.LC_ALL = options.locale;
    env.LANGUAGE = options.locale.split('.')[0];
  }
  return { binary, dataHome, openerLog, env };
}

/** A running copy of the program, driven through its own WebKitWebDriver. */
export interface AppSession {
  driver: WebDriver;
  dataHome: string;
  exitFile: string;
  openerLog: string;
  /** The program's process id. */
  pid: number;
  /** The exit status once the program has ended, or null while it runs. */
  exitStatus(): number | null;
  quit(): Promise<void>;
}

export interface AppOptions extends ProgramOptions {
  /** The executable to drive; the automation build unless given. */
  binary?: string;
  /** Return as soon as the session exists, without waiting for the page to finish loading. */
  early?: boolean;
}

/** WebKitWebDriver formed no session with the program; the program, if it started, has ended. */
export class SessionRefused extends Error {
  constructor(
    readonly refusal: string,
    /** Whether the program itself was started for the session. */
    readonly programStarted: boolean,
  ) {
    super(`no session: ${refusal}`);
    this.name = 'SessionRefused';
  }
}

/** Ends a program the driver left running: asked first, then killed. */
async function endProgram(pid: number): Promise<void> {
  if (!processExists(pid)) return;
  process.kill(pid, 'SIGTERM');
  await waitFor('the program to end', () => (processExists(pid) ? undefined : true)).catch(() =>
    process.kill(pid, 'SIGKILL'),
  );
}

/**
 * Starts the program through a WebKitWebDriver of its own and returns the session once the
 * page has loaded. Where no session forms, ends all it started and throws SessionRefused.
 */
export async function startApp(options: AppOptions = {}): Promise<AppSession> {
  const run = prepareRun(options.binary ?? automationBinary, options);
  const stamp = `${Date.now()}-${Math.random()}`;
  const exitFile = join(run.dataHome, `exit-${stamp}`);
  const pidFile = join(run.dataHome, `pid-${stamp}`);
  // Where no session comes of it, a data folder made here goes too.
  const forget = () => {
    if (options.dataHome === undefined) removeDataHome(run.dataHome);
  };
  const programPid = () => processIdIn(pidFile);
  const server = await startWebDriver(
    { ...run.env, APP_UNDER_TEST: run.binary, APP_EXIT_FILE: exitFile, APP_PID_FILE: pidFile },
    options.wrapper,
  )
    .then((started) => driverForTests(started, run.env, programPid))
    .catch((failure: unknown) => {
      forget();
      throw failure;
    });
  const capabilities = new Capabilities({
    browserName: 'tavroOVAMI',
    'webkitgtk:browserOptions': { binary: recordRun, args: [] },
  });
  let driver: WebDriver;
  try {
    driver = await new Builder().usingServer(server.address).withCapabilities(capabilities).build();
  } catch (error) {
    // The driver leaves a program it could not take over running.
    server.stop();
    const pid = programPid();
    if (pid !== null) await endProgram(pid);
    forget();
    throw new SessionRefused(String(error), pid !== null);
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
    forget();
    throw error;
  }

  const exitStatus = () =>
    existsSync(exitFile) ? Number(readFileSync(exitFile, 'utf8').trim()) : null;
  return {
    driver,
    dataHome: run.dataHome,
    exitFile,
    openerLog: run.openerLog,
    pid: programPid() ?? -1,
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

/** The launches the recording opener has seen, each as its argument list. */
export function openerLaunches(session: Pick<AppSession, 'openerLog'>): string[][] {
  if (!existsSync(session.openerLog)) return [];
  return readFileSync(session.openerLog, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line) as string[]);
}
