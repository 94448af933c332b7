// Faults made from outside while the program runs, the way the system makes them: a part of it
// killed, its display ended, the program itself stopped. Each says what the program does after
// it: keeps running or ends with which status, what it writes to standard error, and what
// holds afterwards. WebDriver's session does not survive a page whose web process has ended,
// so the window is then read from the X server. The reference pictures are the GTK 3 window's;
// the GTK 4 window is held to them in the view's area, as in the pictures test.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { automationStorageLasts } from '../support/backend';
import { startDesktop, type Desktop } from '../support/desktops';
import { waitFor, type AppOptions } from '../support/harness';
import {
  NETWORK_PROCESS,
  WEB_PROCESS,
  desktopProcess,
  killAsItStarts,
  killPart,
  partOf,
  programEnd,
  startWatched,
  type WatchedRun,
} from '../support/faults';
import { pressKeys } from '../support/native';
import { namespace } from '../support/process_tree';
import { fieldInputs, waitForStillPage } from '../support/page_helpers';
import {
  backendHinting,
  captureWindow,
  comparePictures,
  comparedArea,
  referencePicture,
  type PictureDifference,
} from '../support/pictures';
import { endSession, sessionStarter } from '../support/sessions';
import { findWindows, shownWindow, type FoundWindow } from '../support/windows';

const execute = promisify(execFile);

const start = sessionStarter();

// The pictures of the page at rest with the text hinted as the backend under test hints it.
const lightEmpty = referencePicture('light-empty', backendHinting);
const darkEmpty = referencePicture('dark-empty', backendHinting);
const NO_DIFFERENCE = { sameSize: true, differing: 0, largestStep: expect.any(Number), box: null };

const CRASHED = "the page's web process crashed or was killed";
const LOADING_AGAIN = `tavroOVAMI: ${CRASHED}; loading the page again`;
const UNANSWERED = "the page's web process did not answer for 10 seconds and was ended";
const GIVING_UP =
  `tavroOVAMI: fatal error on thread 'main': ${CRASHED}, and has ended 3 times within ` +
  '60 seconds; not loading the page again';

/** Switches to the light look and waits until the page has saved it. */
async function chooseLightLook(driver: WebDriver): Promise<void> {
  await driver.findElement(By.css('button[title="Switch to Light Mode"]')).click();
  await waitFor('the light look to be saved', async () =>
    (await driver.executeScript("return localStorage.getItem('ovami-theme')")) === 'light'
      ? true
      : undefined,
  );
}

async function savedLook(driver: WebDriver): Promise<unknown> {
  await waitForStillPage(driver);
  return driver.executeScript(
    `return { look: localStorage.getItem('ovami-theme'),
              switchTitle: document.querySelector('footer button').title };`,
  );
}

const LIGHT = { look: 'light', switchTitle: 'Switch to Dark Mode' };
const LOOK_SWITCH = By.css('footer button');

/** Where the look switch is in the program's window, for a click that needs no WebDriver. */
const lookSwitches = new WeakMap<WatchedRun, { window: string; x: number; y: number }>();

async function noteLookSwitch(run: WatchedRun): Promise<void> {
  const { driver } = run.app;
  const rect = await (await driver.findElement(LOOK_SWITCH)).getRect();
  const viewHeight = Number(await driver.executeScript('return innerHeight'));
  const window = await waitFor('the window', async () => (await findWindows('tavroOVAMI'))[0]);
  // The view fills the window below its menu bar.
  lookSwitches.set(run, {
    window: window.id,
    x: Math.round(rect.x + rect.width / 2),
    y: Math.round(window.height - viewHeight + rect.y + rect.height / 2),
  });
}

/** Clicks the look switch through the X server, then moves the pointer off the window. */
async function clickLookSwitch(run: WatchedRun): Promise<void> {
  const { window, x, y } = lookSwitches.get(run)!;
  await execute('xdotool', ['mousemove', '--window', window, String(x), String(y), 'click', '1']);
  await execute('xdotool', ['mousemove', '1279', '1023']);
}

/**
 * Waits until the window at rest matches `reference` within one step per channel, and gives
 * the last difference seen, so that a window that never gets there fails with it.
 */
async function windowAtRest(
  reference: typeof lightEmpty,
  env?: NodeJS.ProcessEnv,
): Promise<PictureDifference> {
  let last: PictureDifference | undefined;
  await waitFor(
    'the window to match the reference',
    async () => {
      const window = await shownWindow('tavroOVAMI', env);
      if (!window) return undefined;
      last = comparePictures(
        comparedArea(reference),
        comparedArea(await captureWindow(window, env)),
        1,
      );
      return last.differing === 0 && last.sameSize ? true : undefined;
    },
    30_000,
  ).catch(() => undefined);
  if (!last) throw new Error('the window never showed');
  return last;
}

/** The program's window, for input through the X server: WebDriver waits on the page. */
async function programWindow(run: WatchedRun): Promise<FoundWindow> {
  return waitFor('the window', async () => (await findWindows('tavroOVAMI', { pid: run.pid }))[0]);
}

/** The pointer comes in from a corner of the screen, crosses the window and clicks in it. */
async function movesAndClicks(window: FoundWindow): Promise<void> {
  await execute('xdotool', ['mousemove', '1279', '1023']);
  for (const [x, y] of [
    [0.1, 0.2],
    [0.3, 0.4],
    [0.5, 0.6],
    [0.7, 0.8],
  ] as const) {
    await execute('xdotool', [
      'mousemove',
      '--window',
      window.id,
      String(Math.round(window.width * x)),
      String(Math.round(window.height * y)),
    ]);
    await execute('xdotool', ['click', '1']);
  }
  await execute('xdotool', ['mousemove', '1279', '1023']);
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/**
 * The pointer moves to and fro over the middle of the window, where the view shows a dialog of
 * the page, for `ms`.
 */
async function movesOverTheMiddle(window: FoundWindow, ms: number): Promise<void> {
  const end = Date.now() + ms;
  for (let step = 0; Date.now() < end; step++) {
    const x = Math.round(window.width / 2 + (step % 2 ? 30 : -30));
    const y = Math.round(window.height / 2 + (step % 3) * 10);
    await execute('xdotool', ['mousemove', '--window', window.id, String(x), String(y)]);
    await sleep(100);
  }
}

/**
 * Has the page open a script dialog (`alert`) from a timer of its own, then run `after` once
 * the user has closed it, and waits until the dialog shows.
 */
async function pageShowsDialog({ app }: WatchedRun, after: string): Promise<void> {
  await app.driver.executeScript(`setTimeout(() => { alert('A word from the page'); ${after} });`);
  await app.driver.wait(until.alertIsPresent(), 20_000);
}

/** The user closes the page's dialog with Return, and it is gone. */
async function closeDialog({ app }: WatchedRun, window: FoundWindow): Promise<void> {
  await pressKeys(window.id, 'Return');
  await waitFor('the dialog to close', () =>
    app.driver
      .switchTo()
      .alert()
      .then(
        () => undefined,
        () => true,
      ),
  );
}

/** Ways a user reaches for a window that has stopped answering. */
const USER_INPUTS: { how: string; reach: (window: FoundWindow) => Promise<void> }[] = [
  // No key at all: the engine's own clock, which times only keys and buttons, never starts,
  // since it holds every event back behind the first motion it has had no answer for.
  { how: 'only moves the pointer and clicks', reach: movesAndClicks },
  { how: 'only types', reach: (window) => pressKeys(window.id, '2', '4', 'Tab') },
];

/** Whether the program's web process runs in a sandbox: in processes of its own. */
async function inSandbox(run: WatchedRun): Promise<boolean> {
  const web = await partOf(run, WEB_PROCESS);
  return namespace(web, 'pid') !== namespace(run.pid, 'pid');
}

interface Fault {
  fault: string;
  /** Runs the program on an X server of the case's own, which the fault may end. */
  ownDisplay?: boolean;
  /** What the user does first. */
  before?: (run: WatchedRun) => Promise<void>;
  /** The fault itself, made from outside. */
  make: (run: WatchedRun, desktop?: Desktop) => Promise<void>;
  /** The program keeps running, or ends with this status. */
  outcome: 'runs' | number;
  /** Every line the program writes to standard error, in order. */
  lines: (string | RegExp)[];
  /** Whether the fault means anything only with the page's process in its sandbox. */
  sandboxOnly?: true;
  /** Whether what holds afterwards is read from a restart on the same data folder. */
  restarts?: true;
  /** What holds afterwards; `restart` starts the program again on the same data folder. */
  after?: (run: WatchedRun, restart: () => Promise<WatchedRun>) => Promise<void>;
}

const FAULTS: Fault[] = [
  {
    fault: 'the web process is killed while values are typed',
    async before({ app }) {
      await chooseLightLook(app.driver);
      const [a, b] = await fieldInputs(app.driver);
      await a!.sendKeys('2');
      await b!.sendKeys('4');
    },
    async make(run) {
      const killed = await killPart(run, WEB_PROCESS);
      // A new web process loads the page: what was typed is gone, the saved look is not.
      await partOf(run, WEB_PROCESS, killed);
      expect(await windowAtRest(lightEmpty)).toEqual(NO_DIFFERENCE);
    },
    outcome: 'runs',
    lines: [LOADING_AGAIN],
  },
  {
    fault: 'the web process is killed a third time within a minute',
    async make(run) {
      // Each time the page has come back and drawn: a process killed while it starts is
      // another fault (below), one that the engine's launcher does not survive.
      for (let end = 1; end < 3; end++) {
        const killed = await killPart(run, WEB_PROCESS);
        await partOf(run, WEB_PROCESS, killed);
        expect(await windowAtRest(darkEmpty)).toEqual(NO_DIFFERENCE);
      }
      await killPart(run, WEB_PROCESS);
    },
    outcome: 101,
    lines: [LOADING_AGAIN, LOADING_AGAIN, GIVING_UP],
  },
  {
    fault: 'a web process is killed as it starts',
    // The engine learns a sandboxed web process's id from the sandbox, which a process killed
    // as it starts never gives it; a web process started without the sandbox the engine starts
    // itself and knows at once, so killing it is the first fault again.
    sandboxOnly: true,
    async make(run) {
      // The page's first process has drawn; the one that replaces it is killed before it has
      // told the engine who it is, which the engine's launcher does not survive.
      const first = await killPart(run, WEB_PROCESS);
      await killAsItStarts(run, WEB_PROCESS, first);
    },
    outcome: 101,
    lines: [
      LOADING_AGAIN,
      /^tavroOVAMI: fatal error on thread 'main': a library the program runs on failed: readPIDFromPeer: .+$/,
    ],
  },
  ...USER_INPUTS.map(({ how, reach }): Fault => ({
    fault: `the web process stops answering (SIGSTOP) and the user ${how}`,
    async make(run) {
      const stopped = await partOf(run, WEB_PROCESS);
      process.kill(stopped, 'SIGSTOP');
      await reach(await programWindow(run));
      // The program asks the page a question after the user's input and ends a process that
      // leaves it unanswered for ten seconds; the page comes back in a new one.
      await partOf(run, WEB_PROCESS, stopped, 60_000);
      expect(await windowAtRest(darkEmpty)).toEqual(NO_DIFFERENCE);
      // Ended, not left stopped.
      await waitFor('the stopped web process to end', () =>
        run.leftOver().some((what) => what.startsWith(`${stopped} `)) ? undefined : true,
      );
    },
    outcome: 'runs',
    lines: [`tavroOVAMI: ${UNANSWERED}; loading the page again`],
  })),
  {
    fault: 'the web process stops answering for less than the limit, then goes on',
    async make(run) {
      const { driver } = run.app;
      await driver.executeScript(
        "window.presses = 0; addEventListener('mousedown', () => window.presses++, true);",
      );
      const stopped = await partOf(run, WEB_PROCESS);
      process.kill(stopped, 'SIGSTOP');
      const window = await programWindow(run);
      await movesAndClicks(window);
      const asked = Date.now();
      await sleep(4000);
      process.kill(stopped, 'SIGCONT');
      // Well past the limit counted from the question: the answer came in time, so nothing is
      // ended later either.
      await sleep(Math.max(0, asked + 14_000 - Date.now()));
      expect(await partOf(run, WEB_PROCESS)).toBe(stopped);
      // The page runs on in it, and the four clicks it was given while stopped have reached it.
      expect(await driver.executeScript('return window.presses')).toBe(4);
    },
    outcome: 'runs',
    lines: [],
  },
  {
    fault:
      'the web process stops, the user moves the pointer, and the program itself is held up ' +
      'while the web process goes on',
    async make(run) {
      const web = await partOf(run, WEB_PROCESS);
      process.kill(web, 'SIGSTOP');
      await movesOverTheMiddle(await programWindow(run), 1000);
      // By now the program has read the motion and asked its question; it is stopped with the
      // question out, and the web process answers while it is, for longer than the limit.
      await sleep(1000);
      process.kill(run.pid, 'SIGSTOP');
      try {
        process.kill(web, 'SIGCONT');
        await sleep(12_000);
      } finally {
        process.kill(run.pid, 'SIGCONT');
      }
      // The answer waiting is read before anything is judged. Were it never read, the program
      // would end the process within 8 s, counting 2 s before its stop, 2 for the stop and the
      // rest after it.
      await sleep(8000);
      expect(await partOf(run, WEB_PROCESS)).toBe(web);
      expect(await run.app.driver.executeScript('return 6 * 7')).toBe(42);
    },
    outcome: 'runs',
    lines: [],
  },
  {
    fault: 'the page shows a script dialog and the user moves the pointer over it for 13 s',
    async make(run) {
      const web = await partOf(run, WEB_PROCESS);
      await pageShowsDialog(run, "window.ranOn = 'after the dialog';");
      // The page waits in alert() and cannot answer the questions the motion asks.
      const window = await programWindow(run);
      await movesOverTheMiddle(window, 13_000);
      await closeDialog(run, window);
      expect(await run.app.driver.executeScript('return window.ranOn')).toBe('after the dialog');
      expect(await partOf(run, WEB_PROCESS)).toBe(web);
    },
    outcome: 'runs',
    lines: [],
  },
  {
    fault: 'the page loops once the user has closed its script dialog',
    async make(run) {
      const web = await partOf(run, WEB_PROCESS);
      await pageShowsDialog(run, 'for (;;);');
      const window = await programWindow(run);
      await movesOverTheMiddle(window, 3000);
      await closeDialog(run, window);
      // The question the motion asked over the dialog is still out: its silence, counted again
      // from the dialog's closing, reaches the limit, and the page comes back in a new process.
      await partOf(run, WEB_PROCESS, web, 60_000);
      expect(await windowAtRest(darkEmpty)).toEqual(NO_DIFFERENCE);
    },
    outcome: 'runs',
    lines: [`tavroOVAMI: ${UNANSWERED}; loading the page again`],
  },
  {
    fault: 'the X server ends',
    ownDisplay: true,
    async make(_run, desktop) {
      process.kill(desktopProcess(desktop!.env, 'Xvfb'), 'SIGKILL');
    },
    outcome: 101,
    lines: [/^tavroOVAMI: fatal error on thread 'main': lost the connection to the display :\d+$/],
  },
  {
    fault: 'the program is sent SIGTERM as soon as a change of look is saved',
    before: async ({ app }) => chooseLightLook(app.driver),
    async make({ pid }) {
      process.kill(pid, 'SIGTERM');
    },
    // As the shell reports a process that a signal ended.
    outcome: 128 + 15,
    lines: [],
    restarts: true,
    async after(_run, restart) {
      expect(await savedLook((await restart()).app.driver)).toEqual(LIGHT);
    },
  },
  {
    fault: 'the network process is killed',
    before: noteLookSwitch,
    async make(run) {
      await killPart(run, NETWORK_PROCESS);
    },
    outcome: 'runs',
    lines: [],
    restarts: true,
    async after(run, restart) {
      // WebDriver's session ends with the network process; the user's click does not. The
      // engine starts a new network process when the page needs it, and the change is kept.
      await clickLookSwitch(run);
      await partOf(run, NETWORK_PROCESS);
      expect(await windowAtRest(lightEmpty)).toEqual(NO_DIFFERENCE);
      await pressKeys(lookSwitches.get(run)!.window, 'ctrl+w');
      expect(await programEnd(run)).toEqual({ status: 0, left: [] });
      expect(await savedLook((await restart()).app.driver)).toEqual(LIGHT);
    },
  },
];

describe('a fault made from outside', () => {
  // A test of its own for each, named in full: the faults' names share long beginnings.
  for (const fault of FAULTS)
    it(fault.fault, async ({ skip }) => {
      if (fault.restarts && !automationStorageLasts) skip();
      const desktop = fault.ownDisplay ? await startDesktop({ display: 'x11' }) : undefined;
      const runs: WatchedRun[] = [];
      const startRun = async (options: AppOptions = {}) => {
        const run = await startWatched(start, { desktop, ...options });
        runs.push(run);
        return run;
      };
      try {
        const run = await startRun();
        if (fault.sandboxOnly && !(await inSandbox(run))) {
          console.warn(`skipping '${fault.fault}': the page runs without its sandbox here`);
          skip();
        }
        await fault.before?.(run);
        await fault.make(run, desktop);

        const lines = fault.lines.map((line) =>
          typeof line === 'string' ? line : expect.stringMatching(line),
        );
        if (fault.outcome === 'runs') {
          expect(run.running(), 'the program runs on').toBe(true);
          expect(run.ownErrorLines()).toEqual(lines);
        } else {
          const { status, left } = await programEnd(run);
          expect(status).toBe(fault.outcome);
          expect(run.ownErrorLines()).toEqual(lines);
          expect(left, 'processes of the program left running').toEqual([]);
        }
        await fault.after?.(run, () => startRun({ dataHome: run.app.dataHome }));
      } finally {
        // What still runs ends here: a program whose page was loaded again, or whose network
        // process was killed, has no session left that could end it.
        for (const run of runs) {
          if (!run.running()) continue;
          process.kill(run.pid, 'SIGTERM');
          await waitFor('the program to end', () => run.app.exitStatus() ?? undefined);
        }
        await Promise.all(runs.map((run) => endSession(run.app)));
        if (desktop) {
          expect(await desktop.stop(), 'processes of the desktop left running').toEqual([]);
        }
      }
    });
});
