import { afterEach, describe, expect, it } from 'vitest';
import { startApp, waitFor, windowsTitled, type AppSession } from './harness';

describe('the main window', () => {
  const sessions: AppSession[] = [];
  afterEach(async () => {
    await Promise.all(sessions.splice(0).map((session) => session.quit()));
  });

  it('is titled tavroOVAMI and shows the page at 500 × 480', async () => {
    const app = await startApp();
    sessions.push(app);
    const viewport = await app.driver.executeScript(
      'return [window.innerWidth, window.innerHeight]',
    );
    expect(viewport).toEqual([500, 480]);
    const windows = await waitFor('the window', async () => {
      const found = await windowsTitled('tavroOVAMI');
      return found.length > 0 ? found : undefined;
    });
    // The menu bar sits above the page's area, so the window is taller than the page.
    expect(windows[0].width).toBe(500);
    expect(windows[0].height).toBeGreaterThan(480);
  });

  it('opens a second independent window on a second start', async () => {
    const first = await startApp();
    sessions.push(first);
    const second = await startApp();
    sessions.push(second);
    await waitFor('two windows', async () =>
      (await windowsTitled('tavroOVAMI')).length === 2 ? true : undefined,
    );
    await first.driver.executeScript('document.body.dataset.mark = "first"');
    expect(
      await second.driver.executeScript('return document.body.dataset.mark ?? null'),
    ).toBeNull();
  });

  it('ends the process with status 0 when the window is closed', async () => {
    const app = await startApp();
    sessions.push(app);
    await app.driver.close();
    const status = await waitFor('the program to end', () => app.exitStatus() ?? undefined);
    expect(status).toBe(0);
  });
});
