import { describe, expect, it } from 'vitest';
import { backend } from '../support/backend';
import { startDesktop } from '../support/desktops';
import { waitFor } from '../support/harness';
import { desktopProcess, programEnd, startWatched } from '../support/faults';
import { endSession, sessionStarter, desktopForTests } from '../support/sessions';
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

  // GTK 4.8's menu bar offers the accessibility bus no action that opens a menu, so a screen
  // reader cannot reach Quit in the GTK 4 window, and weston takes no input from outside.
  it.skipIf(backend === 'gtk4')('ends with status 0 when Quit is chosen in the menu', async () => {
    const app = await start();
    await activate(desktop(), 'menu item', 'Quit tavroOVAMI');
    const status = await waitFor('the program to end', () => app.exitStatus() ?? undefined);
    expect(status).toBe(0);
  });

  // The compositor of a desktop of its own, since this one ends under the program.
  it('ends with one line and status 101, leaving nothing behind, when the compositor ends', async () => {
    const own = await startDesktop({ display: 'wayland' });
    try {
      const run = await startWatched(start, { desktop: own });
      process.kill(desktopProcess(own.env, 'weston'), 'SIGKILL');
      const { status, left } = await programEnd(run);
      await endSession(run.app);
      expect(status).toBe(101);
      expect(run.ownErrorLines()).toEqual([
        expect.stringMatching(
          /^tavroOVAMI: fatal error on thread 'main': lost the connection to the display wayland-tavro-\w+$/,
        ),
      ]);
      expect(left, 'processes of the program left running').toEqual([]);
    } finally {
      expect(await own.stop(), 'processes of the desktop left running').toEqual([]);
    }
  });
});
