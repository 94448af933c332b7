import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Builder, Capabilities, error, type Locator, type WebDriver } from 'selenium-webdriver';
import {
  newDataHome,
  startWebDriver,
  openerLaunches,
  removeDataHome,
  waitFor,
  type AppSession,
} from './harness';

/** The page's address and origin: the host serves it from its own scheme. */
export const PAGE_ORIGIN = 'apphost://localhost';

/**
 * Runs `body` as the body of an async function in the current frame of the page; its
 * arguments are `args`. Returns what the function returns, or throws what it throws.
 */
export async function inPage<T>(driver: WebDriver, body: string, ...args: unknown[]): Promise<T> {
  const outcome = (await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const given = Array.prototype.slice.call(arguments, 0, -1);
     (async (args) => { ${body} })(given).then(
       (value) => done({ value: value === undefined ? null : value }),
       (error) => done({ error: String((error && error.stack) || error) }));`,
    ...args,
  )) as { value?: T; error?: string };
  if (outcome.error !== undefined) throw new Error(`the page script failed: ${outcome.error}`);
  return outcome.value as T;
}

/** How the promise of one page call ended. */
export type CallOutcome = { resolved: unknown } | { rejected: unknown };

/** Calls `invoke` of the page's bridge and reports how its promise settled. */
export function invokeFromPage(
  driver: WebDriver,
  command: string,
  args?: Record<string, unknown>,
): Promise<CallOutcome> {
  return inPage<CallOutcome>(
    driver,
    `const [command, callArgs] = args;
     return window.__HOST_INTERNALS__.invoke(command, callArgs ?? undefined).then(
       (value) => ({ resolved: value }),
       (reason) => ({ rejected: reason }));`,
    command,
    args ?? null,
  );
}

/** What the host still holds, asked for once its workers have drained (automation build). */
export interface HostState {
  /** Routes back to a page's promise still held anywhere. */
  replyRoutes: number;
  /** Tasks on the host's worker pool, queued or running. */
  queuedTasks: number;
  /** Bytes the host's allocator has handed out and not had back. */
  heapInUse: number;
}

/**
 * Asks the host for its state from the top frame. It answers once every launch queued before
 * has run: page messages reach the host in order, so by then every call and navigation the
 * page sent before has been judged, and every launch it led to has started.
 */
export async function drainedHostState(driver: WebDriver): Promise<HostState> {
  await driver.switchTo().defaultContent();
  return inPage<HostState>(
    driver,
    'return window.webkit.messageHandlers.hostState.postMessage(null);',
  );
}

/** Whether an opener this session launched still runs, so may not have recorded its launch. */
function openerRunning(app: AppSession): boolean {
  const ours = `OPENER_LOG=${app.openerLog}`;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('recording-opener')) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(ours)) return true;
    } catch {
      // the process ended while we looked
    }
  }
  return false;
}

/**
 * The launches recorded once everything the page sent before has been handled: the host's
 * workers have drained, so every launch has started, and no opener of this session still runs,
 * so every launch has been recorded.
 */
export async function settledLaunches(app: AppSession): Promise<string[][]> {
  await drainedHostState(app.driver);
  await waitFor('the launched openers to end', () => (openerRunning(app) ? undefined : true));
  return openerLaunches(app);
}

/** Leaves a mark on the page's window object; a new document has no mark. */
export async function markPage(driver: WebDriver): Promise<string> {
  const mark = `mark-${Date.now()}-${Math.random()}`;
  await driver.executeScript('window.__e2eMark = arguments[0];', mark);
  return mark;
}

/** Where the top frame is and which mark its window carries. */
export async function pageState(driver: WebDriver): Promise<{ href: string; mark: string | null }> {
  await driver.switchTo().defaultContent();
  return (await driver.executeScript(
    'return { href: location.href, mark: window.__e2eMark ?? null };',
  )) as { href: string; mark: string | null };
}

/**
 * Puts `html` into a layer of its own in the middle of the page, above the calculator, so that
 * its elements can be clicked like the page's own.
 */
export async function addToPage(driver: WebDriver, html: string): Promise<void> {
  await driver.executeScript(
    `const layer = document.createElement('div');
     layer.style.cssText =
       'position:fixed;left:50px;top:150px;z-index:2147483647;background:#fff;padding:8px';
     layer.innerHTML = arguments[0];
     document.body.appendChild(layer);`,
    html,
  );
}

// What WebDriver answers before it clicks: the element is not there or cannot take the click
// yet. Any other failure may come after the click went through, so it is never retried: a
// second click would open a second time.
const NOT_CLICKED_YET = new Set([
  error.NoSuchElementError.name,
  error.StaleElementReferenceError.name,
  error.ElementNotInteractableError.name,
  error.ElementClickInterceptedError.name,
]);

/** Clicks an element as the user would, once it is there and can take a click; only once. */
export async function clickWhenReady(driver: WebDriver, locator: Locator): Promise<void> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    try {
      await (await driver.findElement(locator)).click();
      return;
    } catch (failure) {
      const notYet = failure instanceof Error && NOT_CLICKED_YET.has(failure.name);
      if (!notYet || Date.now() > deadline) throw failure;
    }
    await new Promise((done) => setTimeout(done, 100));
  }
}

/** The product page address that the maker link opens, for the maker domain it names. */
export function productPageAddress(makerDomain: string): string {
  return `https://${makerDomain}/tavroovami?utm_source=tavroovami&utm_medium=app`;
}

const repository = resolve(import.meta.dirname, '../..');
export const releaseBinary = join(repository, 'build/program/tavroOVAMI');
const recordPid = join(repository, 'e2e/fixtures/record-pid');

/** What became of one attempt to drive a build through WebKitWebDriver. */
export interface AutomationAttempt {
  sessionCreated: boolean;
  /** The driver's refusal, when no session was created. */
  refusal: string | null;
  /** Whether the program itself was started for the attempt. */
  programStarted: boolean;
}

function isRunning(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * Asks WebKitWebDriver for a session of `binary` and ends everything the attempt started: the
 * session, the driver and the program (which the driver leaves running when no session forms).
 */
export async function attemptAutomation(binary: string): Promise<AutomationAttempt> {
  const dataHome = newDataHome();
  const pidFile = join(dataHome, 'program.pid');
  const server = await startWebDriver({
    ...process.env,
    XDG_DATA_HOME: join(dataHome, 'data'),
    XDG_CACHE_HOME: join(dataHome, 'cache'),
    XDG_CONFIG_HOME: join(dataHome, 'config'),
    APP_UNDER_TEST: binary,
    APP_PID_FILE: pidFile,
    OPENER_LOG: join(dataHome, 'opener.log'),
  }).catch((failure: unknown) => {
    removeDataHome(dataHome);
    throw failure;
  });
  const programPid = () => (existsSync(pidFile) ? Number(readFileSync(pidFile, 'utf8')) : null);
  try {
    const capabilities = new Capabilities({
      browserName: 'tavroOVAMI',
      'webkitgtk:browserOptions': { binary: recordPid, args: [] },
    });
    let driver: WebDriver | null = null;
    let refusal: string | null = null;
    try {
      driver = await new Builder()
        .usingServer(server.address)
        .withCapabilities(capabilities)
        .build();
    } catch (error) {
      refusal = String(error);
    }
    const programStarted =
      (await waitFor('the program to start', () => programPid() ?? undefined).catch(() => null)) !==
      null;
    if (driver) await driver.quit().catch(() => undefined);
    return { sessionCreated: driver !== null, refusal, programStarted };
  } finally {
    server.stop();
    const pid = programPid();
    if (pid !== null && isRunning(pid)) {
      process.kill(pid, 'SIGTERM');
      await waitFor('the program to end', () => (isRunning(pid) ? undefined : true)).catch(() =>
        process.kill(pid, 'SIGKILL'),
      );
    }
    removeDataHome(dataHome);
  }
}
