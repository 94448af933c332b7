import { join, resolve } from 'node:path';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openerLaunches, waitFor } from '../support/harness';
import { invokeFromPage, markPage, pageState } from '../support/host_helpers';
import { sessionStarter } from '../support/sessions';

const repository = resolve(import.meta.dirname, '../..');
const devBinary = join(repository, 'build/program/dev-automation/tavroOVAMI');
// The address the configuration names for the development server.
const DEV_ADDRESS = 'http://localhost:5173/';

let server: ViteDevServer | undefined;
beforeAll(async () => {
  server = await createServer({
    configFile: join(repository, 'page/vite.config.ts'),
    server: { port: 5173, strictPort: true },
    logLevel: 'warn',
  });
  await server.listen();
});
afterAll(async () => {
  await server?.close();
});

const start = sessionStarter();

describe('the development-server build', () => {
  it('shows the page from the development server and admits its calls', async () => {
    const app = await start({ binary: devBinary });
    expect((await pageState(app.driver)).href).toBe(DEV_ADDRESS);
    await waitFor('the calculator', async () =>
      (await app.driver.executeScript('return document.querySelectorAll("main input").length')) ===
      4
        ? true
        : undefined,
    );
    const address = 'https://example.com/from-the-development-server';
    expect(await invokeFromPage(app.driver, 'plugin:shell|open', { path: address })).toEqual({
      resolved: null,
    });
    await waitFor('the launch', () =>
      openerLaunches(app).some((launch) => launch[0] === address) ? true : undefined,
    );
    // Admission still holds the grant table to its word.
    expect(await invokeFromPage(app.driver, 'plugin:shell|execute')).toEqual({
      rejected: 'Command plugin:shell|execute not allowed by ACL',
    });
  });

  it('reloads the page when the server reports a change, and keeps the bridge', async () => {
    const app = await start({ binary: devBinary });
    const mark = await markPage(app.driver);
    // The page's live-reload client connects after the page has loaded; until it has, a
    // reload sent now would reach nobody, so it is sent again until the page reloads.
    await waitFor('the page to reload', async () => {
      server!.ws.send({ type: 'full-reload' });
      // The reload may unload the page in the middle of reading it: then it is read again.
      const state = await pageState(app.driver).catch(() => undefined);
      return state && state.mark !== mark && state.href === DEV_ADDRESS ? true : undefined;
    });
    const address = 'https://example.com/after-the-reload';
    expect(await invokeFromPage(app.driver, 'plugin:shell|open', { path: address })).toEqual({
      resolved: null,
    });
  });
});
