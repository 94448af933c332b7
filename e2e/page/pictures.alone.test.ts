// The window at rest, pixel for pixel, against pictures taken of it before. Any change of how
// the page is drawn (effects, stylesheet, prerendering, fonts) must leave every pixel within one
// step of 255 per channel. With UPDATE_PICTURES=1 the pictures taken become the new references.
// The references are the GTK 3 window's, with the display's text hinting and with the slight
// hinting that the GTK 4 engine always uses (support/pictures.ts). The GTK 4 window, whose page
// the same engine draws, is held to the second in the view's area (its menu bar is the
// toolkit's own).

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import type { WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { backend } from '../support/backend';
import { waitFor } from '../support/harness';
import { solveForD } from '../support/page_helpers';
import { shownWindow } from '../support/windows';
import { sessionStarter } from '../support/sessions';
import {
  backendHinting,
  captureWindow,
  comparePictures,
  encodePng,
  redrawWholeView,
  referenceFile,
  referencePicture,
  setTextHinting,
  viewArea,
  type TextHinting,
} from '../support/pictures';

const taken = resolve(import.meta.dirname, '../../build/pictures');
const updating = process.env.UPDATE_PICTURES === '1' && backend === 'gtk3';
const TOLERANCE = 1;

const start = sessionStarter();

/**
 * Waits until the page has drawn, its entry animations are over and nothing moves. Right
 * after a load the list of animations is still empty, so the page's clock must also have
 * passed the longest entry animation (0.3 s delay + 0.5 s).
 */
async function waitForRest(driver: WebDriver): Promise<void> {
  await waitFor('the page to come to rest', async () =>
    (await driver.executeScript(`
      return document.readyState === 'complete' &&
        document.querySelector('main') !== null &&
        performance.now() > 1500 &&
        document.getAnimations().every((animation) => animation.playState === 'finished');`))
      ? true
      : undefined,
  );
}

/** Reloads the page with the light look saved, as a user who chose it sees it on start. */
async function reloadInLightLook(driver: WebDriver): Promise<void> {
  await driver.executeScript(`
    localStorage.setItem('ovami-theme', 'light');
    location.reload();`);
  await waitFor('the light look', async () =>
    (await driver.executeScript(
      `return document.readyState === 'complete' && document.querySelector('footer button')?.title`,
    )) === 'Switch to Dark Mode'
      ? true
      : undefined,
  );
}

const LOOKS = [
  { name: 'dark-empty', light: false, typed: false },
  { name: 'dark-typed', light: false, typed: true },
  { name: 'light-empty', light: true, typed: false },
  { name: 'light-typed', light: true, typed: true },
];
const HINTINGS: TextHinting[] = ['display default', 'slight'];
// The GTK 4 engine hints only slightly, whatever the display says.
const CASES = HINTINGS.filter(
  (hinting) => backend === 'gtk3' || hinting === backendHinting,
).flatMap((hinting) => LOOKS.map((look) => ({ ...look, hinting })));

describe('the window at rest', () => {
  afterEach(() => setTextHinting('display default'));

  it.each(CASES)('$name with $hinting text hinting looks as it did', async (look) => {
    const { name, light, typed, hinting } = look;
    await setTextHinting(hinting);
    const { driver } = await start();
    await waitForRest(driver);
    if (light) await reloadInLightLook(driver);
    if (typed) await solveForD(driver);
    await driver.executeScript('document.activeElement?.blur()');
    await waitForRest(driver);
    await redrawWholeView(driver);

    const windowId = await waitFor('the window', () => shownWindow('tavroOVAMI'));
    const window = await captureWindow(windowId);
    const viewHeight: number = await driver.executeScript('return innerHeight * devicePixelRatio');
    const picture = backend === 'gtk3' ? window : viewArea(window, viewHeight);
    const takenName = [
      backend === 'gtk3' ? '' : `${backend}-`,
      name,
      hinting === 'slight' ? '-slight' : '',
    ].join('');
    mkdirSync(taken, { recursive: true });
    writeFileSync(join(taken, `${takenName}.png`), encodePng(window));

    const reference = referenceFile(name, hinting);
    if (updating) {
      mkdirSync(dirname(reference), { recursive: true });
      writeFileSync(reference, encodePng(picture));
    }
    expect(existsSync(reference), `no reference ${reference}`).toBe(true);
    const referenceWindow = referencePicture(name, hinting);
    const expected = backend === 'gtk3' ? referenceWindow : viewArea(referenceWindow, viewHeight);
    const difference = comparePictures(expected, picture, TOLERANCE);
    expect(
      difference,
      `${name}: compare build/pictures/${takenName}.png with ${reference}`,
    ).toEqual({ sameSize: true, differing: 0, largestStep: expect.any(Number), box: null });
  });
});
