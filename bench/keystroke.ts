// From a keystroke to the result field's new text, in the page's own clock, on the automation
// build driven through WebDriver. With 2 and 4 in the first two fields and 3 in the third, every
// key typed into the third field (a digit, then Backspace, in turn) changes the fourth, the
// result. The page records, for each keystroke:
// - key:   the keydown event's time stamp (when the web process made the event);
// - text:  when the page wrote a different text into the result field (solver and render done);
// - frame: the start of the next animation frame, the frame that draws the new text.

import { By, Key, type WebDriver } from 'selenium-webdriver';
import { rmSync } from 'node:fs';
import { startApp, waitFor } from '../e2e/support/harness';

export interface KeystrokeSample {
  key: number;
  text: number;
  frame: number;
}

// The result field is an input, so its text is the value property, which no mutation observer
// sees: the probe wraps the property's setter on that one element instead.
const INSTALL_PROBE = `
  const result = document.querySelectorAll('input')[3];
  const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
  const probe = { keyAt: null, samples: [] };
  Object.defineProperty(result, 'value', {
    configurable: true,
    get() { return value.get.call(this); },
    set(text) {
      const changed = text !== value.get.call(this);
      value.set.call(this, text);
      if (!changed || probe.keyAt === null) return;
      const sample = { key: probe.keyAt, text: performance.now(), frame: 0 };
      probe.keyAt = null;
      requestAnimationFrame((frame) => {
        sample.frame = frame;
        probe.samples.push(sample);
      });
    },
  });
  window.addEventListener('keydown', (event) => { probe.keyAt = event.timeStamp; }, true);
  window.__keystrokeProbe = probe;
`;

async function fieldValue(driver: WebDriver, index: number): Promise<string> {
  return (await driver.executeScript(
    `return document.querySelectorAll('input')[${index}].value`,
  )) as string;
}

/** The keys typed in turn: each one changes the third field, and so the result. */
export function keySequence(count: number): string[] {
  return Array.from({ length: count }, (_, index) =>
    index % 2 === 0 ? String(1 + ((index / 2) % 9)) : Key.BACK_SPACE,
  );
}

export async function measureKeystrokes(count: number): Promise<KeystrokeSample[]> {
  const app = await startApp();
  try {
    const { driver } = app;
    const inputs = await driver.findElements(By.css('input'));
    if (inputs.length !== 4) throw new Error(`expected four fields, found ${inputs.length}`);
    await inputs[0]!.sendKeys('2');
    await inputs[1]!.sendKeys('4');
    await inputs[2]!.sendKeys('3');
    await waitFor('the first result', async () =>
      (await fieldValue(driver, 3)) === '6' ? true : undefined,
    );
    await driver.executeScript(INSTALL_PROBE);

    const keys = keySequence(count);
    for (const [index, key] of keys.entries()) {
      await inputs[2]!.sendKeys(key);
      await waitFor(`the result after keystroke ${index + 1}`, async () => {
        const seen = (await driver.executeScript(
          'return window.__keystrokeProbe.samples.length',
        )) as number;
        return seen > index ? true : undefined;
      });
    }
    return (await driver.executeScript(
      'return window.__keystrokeProbe.samples',
    )) as KeystrokeSample[];
  } finally {
    await app.quit();
    // The program may still be writing its data while it ends.
    await waitFor('the program to end', () => app.exitStatus() ?? undefined).catch(() => undefined);
    rmSync(app.dataHome, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}
