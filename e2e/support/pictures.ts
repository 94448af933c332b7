import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { PNG } from 'pngjs';
import type { WebDriver } from 'selenium-webdriver';
import { backend } from './backend';

const run = promisify(execFile);

/** A picture as 8-bit RGBA rows. */
export interface Picture {
  width: number;
  height: number;
  data: Buffer;
}

export function decodePng(bytes: Buffer): Picture {
  const { width, height, data } = PNG.sync.read(bytes);
  return { width, height, data };
}

export function encodePng(picture: Picture): Buffer {
  const png = new PNG({ width: picture.width, height: picture.height });
  picture.data.copy(png.data);
  return PNG.sync.write(png);
}

/** How far a picture is from its reference; `differing` counts pixels beyond the tolerance. */
export interface PictureDifference {
  sameSize: boolean;
  differing: number;
  largestStep: number;
  /** The smallest box holding every differing pixel: left, top, right, bottom (inclusive). */
  box: [number, number, number, number] | null;
}

/** Compares the colour channels of two pictures, allowing `tolerance` steps of 255 per channel. */
export function comparePictures(
  expected: Picture,
  actual: Picture,
  tolerance: number,
): PictureDifference {
  if (expected.width !== actual.width || expected.height !== actual.height) {
    return { sameSize: false, differing: 0, largestStep: 0, box: null };
  }
  let differing = 0;
  let largestStep = 0;
  let box: PictureDifference['box'] = null;
  for (let y = 0; y < expected.height; y += 1) {
    for (let x = 0; x < expected.width; x += 1) {
      const offset = (y * expected.width + x) * 4;
      let step = 0;
      for (let channel = 0; channel < 3; channel += 1) {
        step = Math.max(
          step,
          Math.abs(expected.data[offset + channel]! - actual.data[offset + channel]!),
        );
      }
      largestStep = Math.max(largestStep, step);
      if (step <= tolerance) continue;
      differing += 1;
      box = box
        ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)]
        : [x, y, x, y];
    }
  }
  return { sameSize: true, differing, largestStep, box };
}

/**
 * The window's pixels as the X server holds them. WebDriver's own screenshot draws the page
 * again, can stall, and leaves out the menu bar; this is what the user sees.
 */
export async function captureWindow(
  windowId: string,
  env: NodeJS.ProcessEnv = process.env,
): Promise<Picture> {
  const { stdout } = await run('import', ['-silent', '-window', windowId, 'png:-'], {
    env,
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
  });
  return decodePng(stdout);
}

/**
 * Has the web view draw the whole window afresh. After an edit only the changed parts are
 * drawn again, and the card's large shadow drawn in parts can differ by a few steps from the
 * same shadow drawn whole, depending on which parts were drawn last. The root's own background
 * lies hidden behind the body, so changing it redraws everything and shows nothing.
 */
export async function redrawWholeView(driver: WebDriver): Promise<void> {
  await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const root = document.documentElement;
    root.style.backgroundColor = '#000';
    nextFrame().then(() => {
      root.style.backgroundColor = '';
      return nextFrame();
    }).then(done);`);
}

/**
 * The bottom `height` rows of a window's picture: the web view's area, below the menu bar. The
 * toolkit draws the menu bar and the engine the view, so pictures of the same page on two
 * toolkits are compared there.
 */
export function viewArea(picture: Picture, height: number): Picture {
  if (height > picture.height)
    throw new Error(`a ${picture.height}-row picture has no ${height}-row view`);
  const rowBytes = picture.width * 4;
  return {
    width: picture.width,
    height,
    data: Buffer.from(picture.data.subarray((picture.height - height) * rowBytes)),
  };
}

/** The page's height in the program's window, below the menu bar. */
const PAGE_HEIGHT = 480;

/**
 * The part of the program's window that is held to the reference pictures, which are the GTK 3
 * window's: all of it under GTK 3, the page's area alone under GTK 4, whose menu bar differs.
 */
export function comparedArea(window: Picture): Picture {
  return backend === 'gtk3' ? window : viewArea(window, PAGE_HEIGHT);
}

/**
 * How the engine hints the page's text, which decides where every glyph and its edges fall.
 * The GTK 3 engine (WebKitGTK 4.1) follows the display's font settings, which on a display that
 * sets none mean full hinting. The GTK 4 engine (WebKitGTK 6.0) built for a GTK older than 4.16,
 * Debian 12's, follows none: it always hints slightly and smooths edges in grey. So the GTK 4
 * page is held to the GTK 3 window drawn with those settings, which the display's X resources
 * give it.
 */
export type TextHinting = 'display default' | 'slight';

/** How the backend under test hints text on the tests' displays, which set no font settings. */
export const backendHinting: TextHinting = backend === 'gtk3' ? 'display default' : 'slight';

const SLIGHT_HINTING_RESOURCES =
  'Xft.antialias:\t1\nXft.hinting:\t1\nXft.hintstyle:\thintslight\nXft.rgba:\tnone\n';

/**
 * Gives the X display in `env` the font settings of `hinting` for the programs started after
 * it: GTK reads the display's X resources as it opens the display.
 */
export async function setTextHinting(
  hinting: TextHinting,
  env: NodeJS.ProcessEnv = process.env,
): Promise<void> {
  const change =
    hinting === 'slight'
      ? ['-f', 'RESOURCE_MANAGER', '8s', '-set', 'RESOURCE_MANAGER', SLIGHT_HINTING_RESOURCES]
      : ['-remove', 'RESOURCE_MANAGER'];
  await run('xprop', ['-root', ...change], { env });
}

const referenceFolder = resolve(import.meta.dirname, '../fixtures/pictures');

/** Where the reference picture of the GTK 3 window at rest named `name` lies. */
export function referenceFile(name: string, hinting: TextHinting): string {
  return join(referenceFolder, hinting === 'slight' ? 'slight-hinting' : '', `${name}.png`);
}

export function referencePicture(name: string, hinting: TextHinting): Picture {
  return decodePng(readFileSync(referenceFile(name, hinting)));
}
