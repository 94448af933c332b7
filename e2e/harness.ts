import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { Builder, Capabilities, type WebDriver } from 'selenium-webdriver';

const run = promisify(execFile);
const repository = resolve(import.meta.dirname, '..');
export const automationBinary = join(repository, 'build/automation/tavroOVAMI');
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

export function newDataHome(): string {
  return mkdtempSync(join(tmpdir(), 'tavro-e2e-'));
}

export async function startApp(options: AppOptions = {}): Promise<AppSession> {
  if (!existsSync(automationBinary))
    throw new Error(`missing ${automationBinary}: make automation`);
  const dataHome = options.dataHome ?? newDataHome();
  const exitFile = join(dataHome, `exit-${Date.now()}-${Math.random()}`);
  const openerLog = join(dataHome, 'opener.log');
  const port = await freePort();
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    XDG_DATA_HOME: join(dataHome, 'data'),
    XDG_CACHE_HOME: join(dataHome, 'cache'),
    XDG_CONFIG_HOME: join(dataHome, 'config'),
    APP_UNDER_TEST: automationBinary,
    APP_EXIT_FILE: exitFile,
    OPENER_LOG: openerLog,
  };
  if (options.locale) {
    env.LANG = options.locale;
    env.LC_ALL = options.locale;
    env.LANGUAGE = options.locale.split('.')[0];
  }
  const server: ChildProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: 'ignore',
  });
  await waitFor('the WebDriver server', async () => {
    const response = await fetch(`http://127.0.0.1:${port}/status`);
    return response.ok ? true : undefined;
  });
  const capabilities = new Capabilities({
    browserName: 'tavroOVAMI',
    'webkitgtk:browserOptions': { binary: recordExit, args: [] },
  });
  let driver: WebDriver;
  try {
    driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities(capabilities)
      .build();
  } catch (error) {
    server.kill();
    throw error;
  }
  await waitFor('the page', async () =>
    (await driver.executeScript('return document.readyState')) === 'complete' ? true : undefined,
  );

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
      server.kill();
    },
  };
}

export function removeDataHome(dataHome: string): void {
  rmSync(dataHome, { recursive: true, force: true });
}

/** Top-level windows on the X display with exactly this title, with their sizes. */
export async function windowsTitled(title: string): Promise<{ width: number; height: number }[]> {
  const { stdout } = await run('xwininfo', ['-root', '-tree']);
  const windows: { width: number; height: number }[] = [];
  for (const line of stdout.split('\n')) {
    const match = /^\s*0x[0-9a-f]+ "(.*)": \(.*\)\s+(\d+)x(\d+)\+/.exec(line);
    // GTK also names its small, never-mapped client leader window after the application.
    if (match && match[1] === title && Number(match[2]) > 10) {
      windows.push({ width: Number(match[2]), height: Number(match[3]) });
    }
  }
  return windows;
}

/** The launches the recording opener has seen, each as its argument list. */
export function openerLaunches(session: AppSession): string[][] {
  if (!existsSync(session.openerLog)) return [];
  return readFileSync(session.openerLog, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line) as string[]);
}
