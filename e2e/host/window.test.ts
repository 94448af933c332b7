import { describe, expect, it } from 'vitest';
import { waitFor } from '../support/harness';
import { findWindows } from '../support/windows';
import { sessionStarter, namedDesktop } from '../support/sessions';

// Under E2E_DESKTOP the windows show on that desktop, and are looked for there.
const desktop = namedDesktop();
const startApp = sessionStarter(desktop);
const titled = (title: string) => findWindows(title, { hiddenToo: true, env: desktop?.().env });

describe('the main window', () => {
  it('is titled tavroOVAMI and shows the page at 500 × 480', async () => {
    const app = await startApp();
    const viewport = await app.driver.executeScript(
      'return [window.innerWidth, window.innerHeight]',
    );
    expect(viewport).toEqual([500, 480]);
    const windows = await waitFor('the window', async () => {
      const found = await titled('tavroOVAMI');
      return found.length > 0 ? found : undefined;
    });
    // The menu bar sits above the page's area, so the window is taller than the page.
    expect(windows[0].width).toBe(500);
    expect(windows[0].height).toBeGreaterThan(480);
  });

  it('opens a second independent window on a second start', async () => {
    const first = await startApp();
    const second = await startApp();
    await waitFor('two windows', async () =>
      (await titled('tavroOVAMI')).length === 2 ? true : undefined,
    );
    await first.driver.executeScript('document.body.dataset.mark = "first"');
    expect(
      await second.driver.executeScript('return document.body.dataset.mark ?? null'),
    ).toBeNull();
  });

  it('ends the process with status 0 when the window is closed', async () => {
    const app = await startApp();
    await app.driver.close();
    const status = await waitFor('the program to end', () => app.exitStatus() ?? undefined);
    expect(status).toBe(0);
  });
});
