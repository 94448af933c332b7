import { describe, expect, it } from 'vitest';
import { waitFor } from '../support/harness';
import { sessionStarter, desktopForTests } from '../support/sessions';
import { activate } from '../support/accessibility_reader';

// A headless weston drawing in software, with no X server: GTK has to speak Wayland.
// `make test-wayland` also runs the typing, preference and maker link tests on it. Weston
// takes no made-up input from outside, so the menu is used through the accessibility bus.
const desktop = desktopForTests({ display: 'wayland', accessibility: true });
const start = sessionStarter(desktop);

describe('on a Wayland compositor, the window', () => {
  it('comes up with a 500 × 480 page ', async () => {
    const { driver } = await start();
    expect(await driver.executeScript('return [innerWidth, innerHeight]')).toEqual([500, 480]);
  });

  it('ends with status 0 when Quit is chosen in the menu', async () => {
    const app = await start();
    await activate(desktop(), 'menu item', 'Quit tavroOVAMI');
    const status = await waitFor('the program to end', () => app.exitStatus() ?? undefined);
    expect(status).toBe(0);
  });
});
