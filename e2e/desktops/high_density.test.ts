import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { describe, expect, it } from 'vitest';
import { appIdentifier, waitFor } from '../support/harness';
import { waitForStillPage } from '../support/page_helpers';
import { sessionStarter, desktopForTests, endSession } from '../support/sessions';
import { captureWindow, redrawWholeView, type Picture } from '../support/pictures';
import { iconFaults, lookUpIcons } from '../support/icons';
import { findWindows, shownWindow } from '../support/windows';

const run = promisify(execFile);

// GDK_SCALE=2 makes every logical pixel two device pixels across, as on a screen of double
// density. The two windows are told apart by starting one at a time.
const desktop = desktopForTests({ display: 'x11' });
const start = sessionStarter(desktop);

/** A part of a picture: `box` is left, top, width and height. */
function crop(picture: Picture, [left, top, width, height]: number[]): Picture {
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    const from = ((top + y) * picture.width + left) * 4;
    picture.data.copy(data, y * width * 4, from, from + width * 4);
  }
  return { width, height, data };
}

/** The page's part of a capture: the bottom rows below the menu bar. */
function pageArea(picture: Picture, height: number): Picture {
  return crop(picture, [0, picture.height - height, picture.width, height]);
}

/** The card's header (heading, subtitle, clear button) in page pixels, rounded outwards. */
async function headerBox(driver: Parameters<typeof redrawWholeView>[0]): Promise<number[]> {
  return driver.executeScript(`
    const box = document.querySelector('h1').parentElement.parentElement.getBoundingClientRect();
    return [Math.floor(box.left), Math.floor(box.top), Math.ceil(box.width), Math.ceil(box.height)];`);
}

function channel(picture: Picture, x: number, y: number, c: number): number {
  return picture.data[(y * picture.width + x) * 4 + c]!;
}

/** The picture drawn twice as large by bilinear interpolation: what scaling up gives. */
function scaledUp(picture: Picture): Picture {
  const width = picture.width * 2;
  const height = picture.height * 2;
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    const sy = Math.min(picture.height - 1, Math.max(0, (y + 0.5) / 2 - 0.5));
    const y0 = Math.floor(sy);
    const y1 = Math.min(picture.height - 1, y0 + 1);
    for (let x = 0; x < width; x += 1) {
      const sx = Math.min(picture.width - 1, Math.max(0, (x + 0.5) / 2 - 0.5));
      const x0 = Math.floor(sx);
      const x1 = Math.min(picture.width - 1, x0 + 1);
      for (let c = 0; c < 4; c += 1) {
        const top =
          channel(picture, x0, y0, c) * (x1 - sx || 1) + channel(picture, x1, y0, c) * (sx - x0);
        const bottom =
          channel(picture, x0, y1, c) * (x1 - sx || 1) + channel(picture, x1, y1, c) * (sx - x0);
        data[(y * width + x) * 4 + c] = Math.round(top * (y1 - sy || 1) + bottom * (sy - y0));
      }
    }
  }
  return { width, height, data };
}

/**
 * Detail finer than two device pixels: the mean distance of each pixel from the mean of its
 * 2 × 2 block. A picture enlarged by doubling its pixels has none.
 */
function blockDetail(picture: Picture): number {
  let total = 0;
  for (let y = 0; y + 1 < picture.height; y += 2) {
    for (let x = 0; x + 1 < picture.width; x += 2) {
      for (let c = 0; c < 3; c += 1) {
        const block = [
          channel(picture, x, y, c),
          channel(picture, x + 1, y, c),
          channel(picture, x, y + 1, c),
          channel(picture, x + 1, y + 1, c),
        ];
        const mean = (block[0]! + block[1]! + block[2]! + block[3]!) / 4;
        total += block.reduce((sum, value) => sum + Math.abs(value - mean), 0);
      }
    }
  }
  return total / (picture.width * picture.height * 3);
}

/**
 * How sharp the edges are: the mean step between neighbouring pixels, weighted by the step.
 * An edge drawn at the density steps across in one pixel; one enlarged smoothly takes two
 * steps of half the height.
 */
function edgeSharpness(picture: Picture): number {
  let squares = 0;
  let sum = 0;
  for (let y = 0; y < picture.height; y += 1) {
    for (let x = 0; x < picture.width; x += 1) {
      for (let c = 0; c < 3; c += 1) {
        const here = channel(picture, x, y, c);
        const steps = [
          x + 1 < picture.width ? channel(picture, x + 1, y, c) - here : 0,
          y + 1 < picture.height ? channel(picture, x, y + 1, c) - here : 0,
        ];
        for (const step of steps) {
          squares += step * step;
          sum += Math.abs(step);
        }
      }
    }
  }
  return squares / sum;
}

async function windowPicture(driver: Parameters<typeof redrawWholeView>[0]): Promise<Picture> {
  await waitForStillPage(driver);
  await redrawWholeView(driver);
  const window = await waitFor('the window', () => shownWindow('tavroOVAMI', desktop().env));
  return captureWindow(window, desktop().env);
}

describe('on a screen of double density (GDK_SCALE=2)', () => {
  it('draws the 500 × 480 page on 1000 × 960 device pixels, its text and icons at that density', async () => {
    const normal = await start();
    const header = await headerBox(normal.driver);
    const normalPicture = pageArea(await windowPicture(normal.driver), 480);
    expect(normalPicture.width).toBe(500);
    await endSession(normal);

    const dense = await start({ env: { GDK_SCALE: '2' } });
    expect(
      await dense.driver.executeScript('return [innerWidth, innerHeight, devicePixelRatio]'),
    ).toEqual([500, 480, 2]);
    const [window] = await findWindows('tavroOVAMI', {
      hiddenToo: true,
      env: desktop().env,
    });
    expect(window!.width).toBe(1000);
    expect(window!.height).toBeGreaterThan(960);
    const densePicture = pageArea(await windowPicture(dense.driver), 960);
    expect(densePicture.width).toBe(1000);

    // Drawn at the density, not scaled up: the heading, the subtitle and the clear icon have
    // edges as sharp as at the normal density and detail within each 2 × 2 block, where the
    // normal header enlarged smoothly has soft edges and one enlarged by doubling has none.
    const denseHeader = crop(
      densePicture,
      header.map((length) => length * 2),
    );
    const enlargedHeader = scaledUp(crop(normalPicture, header));
    const sharpness = [edgeSharpness(denseHeader), edgeSharpness(enlargedHeader)];
    expect(sharpness[0], `edge sharpness drawn and enlarged: ${sharpness}`).toBeGreaterThan(
      1.5 * sharpness[1]!,
    );
    const detail = [blockDetail(denseHeader), blockDetail(enlargedHeader)];
    expect(detail[0], `detail within blocks drawn and enlarged: ${detail}`).toBeGreaterThan(
      0.5 * detail[1]!,
    );
  });

  it('offers the window manager a window icon large enough for the density', async () => {
    await start({ env: { GDK_SCALE: '2' } });
    const window = await waitFor('the window', () => shownWindow('tavroOVAMI', desktop().env));
    const icons = await desktop().run('xprop', ['-id', window, '_NET_WM_ICON']);
    const sizes = [...icons.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((match) => Number(match[1]));
    // A 32-pixel icon needs 64 device pixels here.
    expect(Math.max(...sizes)).toBeGreaterThanOrEqual(64);
    expect(sizes).toContain(32);
  });

  it('finds an installed theme icon that fits each size at double density', async () => {
    const prefix = mkdtempSync(join(tmpdir(), 'tavro-install-'));
    try {
      const build = resolve(import.meta.dirname, '../../build/program');
      // One install of the tree at a time: each writes its install_manifest.txt
      // (scripts/test-install installs it beside this test).
      await run('flock', [
        join(build, 'install.lock'),
        'cmake',
        '--install',
        build,
        '--prefix',
        prefix,
      ]);
      // Sizes a dock, a task switcher or a launcher asks for.
      const sizes = [16, 32, 48, 64, 128];
      const found = await lookUpIcons(
        join(prefix, 'share/icons'),
        appIdentifier(),
        sizes,
        desktop().env,
      );
      for (const size of sizes) {
        expect(found[size]?.file, `an icon for ${size}`).toMatch(new RegExp(`^${prefix}/`));
      }
      expect(iconFaults(found, sizes)).toEqual([]);
    } finally {
      rmSync(prefix, { recursive: true, force: true });
    }
  });
});
