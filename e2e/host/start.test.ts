import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { appIdentifier, newDataHome, releaseBinary, removeDataHome } from '../support/harness';
import {
  launch,
  ownErrorLines,
  pageScriptModule,
  pageScriptModuleLoads,
  pressKeys,
  windowOf,
  waitForOutput,
  type NativeRun,
} from '../support/native';
import { processes } from '../support/process_tree';

const failingBwrap = resolve(import.meta.dirname, '../fixtures/failing-bwrap');
const identifier = appIdentifier(releaseBinary);

describe('starting on a system that is not as expected', () => {
  const runs: NativeRun[] = [];
  const start = (options: Parameters<typeof launch>[1]): NativeRun => {
    const app = launch(releaseBinary, options);
    runs.push(app);
    return app;
  };
  afterEach(async () => {
    await Promise.all(runs.splice(0).map((app) => app.stop()));
  });
  // The page has loaded and runs scripts: its web process has started.
  const pageProbe = { GTK_MODULES: pageScriptModule, PAGE_SCRIPT: 'document.readyState' };

  it.skipIf(!pageScriptModuleLoads)(
    'runs the page without its sandbox, saying why, where bwrap cannot set it up',
    async () => {
      // A private mount namespace in which /usr/bin/bwrap fails, as where a policy forbids it
      // the namespaces it needs; outside it nothing changes.
      const wrapper = [
        'unshare',
        ...(process.getuid?.() === 0 ? [] : ['--map-root-user']),
        '--mount',
        'sh',
        '-c',
        'mount --bind "$0" /usr/bin/bwrap && exec "$@"',
        failingBwrap,
      ];
      const app = start({ wrapper, env: pageProbe });
      const window = await windowOf(app, 'tavroOVAMI');
      await waitForOutput(app, 'page-script-ran');
      expect(ownErrorLines(app)).toEqual([
        'tavroOVAMI: starting the page without its sandbox: /usr/bin/bwrap cannot set up the ' +
          'sandbox here: bwrap: No permissions to create new namespace, likely because the ' +
          'kernel does not allow non-privileged user namespaces.',
      ]);
      await pressKeys(window, 'ctrl+w');
      expect(await app.end()).toBe(0);
    },
  );

  it.skipIf(!pageScriptModuleLoads)(
    'keeps the sandbox where the advertised accessibility bus is gone',
    async () => {
      const gone = `/gone-${process.pid}-${Date.now()}/bus`;
      const app = start({ env: { ...pageProbe, AT_SPI_BUS_ADDRESS: `unix:path=${gone}` } });
      const window = await windowOf(app, 'tavroOVAMI');
      await waitForOutput(app, 'page-script-ran');
      expect(ownErrorLines(app)).toEqual([
        `tavroOVAMI: the accessibility bus ${gone} is gone; ignoring AT_SPI_BUS_ADDRESS`,
      ]);
      const children = processes().filter(({ parent }) => parent === app.pid);
      expect(children.some(({ command }) => command.startsWith('/usr/bin/bwrap'))).toBe(true);
      await pressKeys(window, 'ctrl+w');
      expect(await app.end()).toBe(0);
    },
  );

  it('fails to start, naming the folder, where its data or cache folder cannot be made', async () => {
    const folder = newDataHome();
    const file = join(folder, 'a-file');
    writeFileSync(file, 'not a folder');
    try {
      for (const [variable, what] of [
        ['XDG_DATA_HOME', 'data'],
        ['XDG_CACHE_HOME', 'cache'],
      ]) {
        const app = start({ env: { [variable as string]: file } });
        expect(await app.end(), variable).toBe(101);
        expect(app.errors(), variable).toBe(
          "tavroOVAMI: fatal error on thread 'main': error while running the application: " +
            `cannot create the ${what} folder ${file}/${identifier}: Not a directory\n`,
        );
      }
    } finally {
      removeDataHome(folder);
    }
  });
});
