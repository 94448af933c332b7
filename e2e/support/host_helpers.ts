import { error, type Locator, type WebDriver } from 'selenium-webdriver';
import { openerLaunches, type AppSession } from './harness';
import { processesWith } from './process_tree';
import { waitFor } from './waiting';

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
  return processesWith(`OPENER_LOG=${app.openerLog}`).some(({ command }) =>
    command.includes('recording-opener'),
  );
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
