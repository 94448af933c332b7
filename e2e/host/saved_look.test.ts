// The shipped program keeps the chosen look across a restart, on whichever toolkit it was built
// for. Under GTK 4 a driven view's storage does not last (support/backend.ts), so the look is
// chosen as a user chooses it, with a click through the display, and read back from the window.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { By } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { newDataHome, releaseBinary, removeDataHome, waitFor } from '../support/harness';
import { launch, pressKeys, windowOf, type NativeRun } from '../support/native';
import { waitForStillPage } from '../support/page_helpers';
import {
  backendHinting,
  captureWindow,
  comparePictures,
  comparedArea,
  referencePicture,
  type Picture,
} from '../support/pictures';
import { sessionStarter } from '../support/sessions';
import { findWindows } from '../support/windows';

const execute = promisify(execFile);
const start = sessionStarter();

const darkEmpty = referencePicture('dark-empty', backendHinting);
const lightEmpty = referencePicture('light-empty', backendHinting);

/**
 * Where the look switch lies, from the window's bottom-left corner: the same in every build of
 * the backend, so the automation build, which WebDriver may ask, tells it for the shipped one.
 */
async function lookSwitchFromBottom(): Promise<{ x: number; fromBottom: number }> {
  const { driver } = await start();
  await waitForStillPage(driver);
  const rect = await (await driver.findElement(By.css('footer button'))).getRect();
  const viewHeight = Number(await driver.executeScript('return innerHeight'));
  return {
    x: Math.round(rect.x + rect.width / 2),
    fromBottom: Math.round(viewHeight - rect.y - rect.height / 2),
  };
}

/**
 * Waits until `run`'s window shows `reference` within `steps` per channel, and gives the window.
 */
async function showing(
  run: NativeRun,
  reference: Picture,
  what: string,
  steps = 1,
): Promise<string> {
  const window = await windowOf(run, 'tavroOVAMI');
  let last = '';
  await waitFor(
    `the window to show ${what}`,
    async () => {
      const difference = comparePictures(
        comparedArea(reference),
        comparedArea(await captureWindow(window, run.env)),
        steps,
      );
      last = JSON.stringify(difference);
      return difference.sameSize && difference.differing === 0 ? true : undefined;
    },
    30_000,
  ).catch((error: Error) => {
    throw new Error(`${error.message}; last difference: ${last}`);
  });
  return window;
}

describe('the shipped program', () => {
  it('shows the look chosen with a click again after a restart', async () => {
    const { x, fromBottom } = await lookSwitchFromBottom();
    const dataHome = newDataHome();
    const runs: NativeRun[] = [];
    try {
      const first = launch(releaseBinary, { dataHome });
      runs.push(first);
      const window = await showing(first, darkEmpty, 'the dark look it starts in');
      const { height } = (await findWindows('tavroOVAMI', { pid: first.pid }))[0]!;
      await execute('xdotool', [
        'mousemove',
        '--window',
        window,
        String(x),
        String(height - fromBottom),
        'click',
        '1',
      ]);
      await execute('xdotool', ['mousemove', '1279', '1023']);
      // The look has changed; the button just clicked may keep a trace of the click for a
      // while (under GTK 4 a few pixels a few steps off), which the restart does not.
      await showing(first, lightEmpty, 'the light look chosen', 8);
      await pressKeys(window, 'ctrl+w');
      expect(await first.end()).toBe(0);

      const second = launch(releaseBinary, { dataHome });
      runs.push(second);
      await showing(second, lightEmpty, 'the light look saved');
    } finally {
      for (const run of runs) await run.stop();
      removeDataHome(dataHome);
    }
  });
});
