import { afterEach, describe, expect, it } from 'vitest';
import { releaseBinary } from '../support/harness';
import {
  launch,
  menuEntryKeys,
  pageScriptModule,
  pageScriptModuleLoads,
  pressKeys,
  windowGone,
  windowOf,
  waitForOutput,
  type NativeRun,
} from '../support/native';

// The shipped build, seen from outside as a user sees it: real key presses on the X display
// reach GTK's own menu bar and shortcuts.
describe('the shipped window and its menu bar', () => {
  const runs: NativeRun[] = [];
  const start = (env?: NodeJS.ProcessEnv): NativeRun => {
    const app = launch(releaseBinary, { env });
    runs.push(app);
    return app;
  };
  afterEach(async () => {
    await Promise.all(runs.splice(0).map((app) => app.stop()));
  });

  it('ends with status 0 on Ctrl+W and on Ctrl+Q', async () => {
    for (const key of ['ctrl+w', 'ctrl+q']) {
      const app = start();
      await pressKeys(await windowOf(app, 'tavroOVAMI'), key);
      expect(await app.end(), key).toBe(0);
    }
  });

  it('opens About from the menu bar; Ctrl+W closes the panel and Ctrl+Q quits from it', async () => {
    const app = start();
    const main = await windowOf(app, 'tavroOVAMI');
    // The first menu's first entry is About.
    await pressKeys(main, ...menuEntryKeys(0, 0));
    await pressKeys(await windowOf(app, 'About tavroOVAMI'), 'ctrl+w');
    await windowGone(app, 'About tavroOVAMI');
    expect(app.ended()).toBeNull();

    await pressKeys(main, ...menuEntryKeys(0, 0));
    await pressKeys(await windowOf(app, 'About tavroOVAMI'), 'ctrl+q');
    expect(await app.end()).toBe(0);
  });

  it.skipIf(!pageScriptModuleLoads)(
    'keeps running when the page asks to close its window',
    async () => {
      const app = start({ GTK_MODULES: pageScriptModule, PAGE_SCRIPT: 'window.close(); true' });
      const main = await windowOf(app, 'tavroOVAMI');
      await waitForOutput(app, 'page-script-ran');
      await new Promise((done) => setTimeout(done, 2_000));
      expect(app.ended()).toBeNull();
      // The user still can.
      await pressKeys(main, 'ctrl+w');
      expect(await app.end()).toBe(0);
    },
  );
});
