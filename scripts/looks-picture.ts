// Takes the README's picture: the window in its dark and its light look side by side, with
// 2, 4 and 3 typed so that the result shows. Runs the automation build on the display it is
// given (make screenshot runs it under Xvfb) and takes the window's pixels from the X server.
// usage: npx vite-node scripts/looks-picture.ts -- <out.png>

import { writeFileSync } from 'node:fs';
import { By, type WebDriver } from 'selenium-webdriver';
import { removeDataHome, startApp, waitFor } from '../e2e/support/harness';
import { captureWindow, encodePng, redrawWholeView, type Picture } from '../e2e/support/pictures';
import { shownWindow } from '../e2e/support/windows';

const GAP = 24;

async function atRest(driver: WebDriver): Promise<void> {
  await waitFor('the page to come to rest', async () =>
    (await driver.executeScript(
      `return document.getAnimations().every((animation) => animation.playState === 'finished')`,
    ))
      ? true
      : undefined,
  );
  // The theme button keeps the focus after a click; the picture shows the window untouched.
  await driver.executeScript('document.activeElement.blur()');
  await redrawWholeView(driver);
}

/** The pictures side by side on a transparent ground, `GAP` pixels apart. */
function sideBySide(left: Picture, right: Picture): Picture {
  const width = left.width + GAP + right.width;
  const height = Math.max(left.height, right.height);
  const data = Buffer.alloc(width * height * 4);
  for (const [picture, offset] of [
    [left, 0],
    [right, left.width + GAP],
  ] as const) {
    for (let y = 0; y < picture.height; y += 1) {
      picture.data.copy(
        data,
        (y * width + offset) * 4,
        y * picture.width * 4,
        (y + 1) * picture.width * 4,
      );
    }
  }
  return { width, height, data };
}

async function main(): Promise<void> {
  const output = process.argv.filter((argument) => argument !== '--')[2];
  if (!output) throw new Error('usage: looks-picture.ts <out.png>');
  const session = await startApp();
  try {
    const { driver } = session;
    const inputs = await driver.findElements(By.css('main input'));
    for (const [index, text] of ['2', '4', '3'].entries()) await inputs[index]!.sendKeys(text);
    const window = await waitFor('the window', () => shownWindow('tavroOVAMI'));
    await atRest(driver);
    const dark = await captureWindow(window);
    await driver.findElement(By.css('button[title="Switch to Light Mode"]')).click();
    await atRest(driver);
    const light = await captureWindow(window);
    writeFileSync(output, encodePng(sideBySide(dark, light)));
    console.log(`wrote ${output}`);
  } finally {
    await session.quit();
    await waitFor('the program to end', () => (session.exitStatus() === null ? undefined : true));
    removeDataHome(session.dataHome);
  }
}

await main();
