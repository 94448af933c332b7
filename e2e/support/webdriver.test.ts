import { createServer, type Server } from 'node:http';
import { afterEach, describe, expect, it } from 'vitest';
import { freePort, startWebDriver, type WebDriverServer } from './webdriver';
import { listensAlone } from './listening';
import { descendants } from './process_tree';
import { waitFor } from './waiting';

/** A server on 127.0.0.1 that answers every request as a ready WebDriver server would. */
async function impostor(): Promise<{ server: Server; port: number }> {
  const server = createServer((_, response) => {
    response.setHeader('content-type', 'application/json');
    response.end(JSON.stringify({ value: { ready: true, message: 'impostor' } }));
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  // Answered once, so that the answers to come are as quick as they are between tests.
  expect((await fetch(`http://127.0.0.1:${port}/status`)).ok).toBe(true);
  return { server, port };
}

// A server slow to start, as on a busy machine: it has not even tried the port when the
// first answer comes. It becomes WebKitWebDriver, keeping its process id.
const slowStart = ['sh', '-c', 'sleep 1 && exec "$@"', 'slow-start'];

// Tests run beside each other, each with a WebKitWebDriver of its own: a session formed with
// another test's server would drive another test's program.
describe('a WebDriver server of its own', () => {
  const servers: WebDriverServer[] = [];
  const impostors: Server[] = [];
  afterEach(async () => {
    servers.splice(0).forEach((server) => server.stop());
    await Promise.all(
      impostors.splice(0).map((server) => new Promise((done) => server.close(done))),
    );
  });

  it('gives up a port that another server already holds, and answers from one of its own', async () => {
    const held = await impostor();
    impostors.push(held.server);
    const ports = [held.port];
    const server = await startWebDriver(
      process.env,
      slowStart,
      async () => ports.shift() ?? freePort(),
    );
    servers.push(server);

    expect(server.address).not.toBe(`http://127.0.0.1:${held.port}`);
    const status = (await (await fetch(`${server.address}/status`)).json()) as {
      value: { message?: string };
    };
    expect(status.value.message).not.toBe('impostor');
  });

  it('fails, leaving nothing behind, when every port it is given is held', async () => {
    const held = await impostor();
    impostors.push(held.server);
    await expect(startWebDriver(process.env, slowStart, async () => held.port)).rejects.toThrow(
      'another server held its port, 3 times',
    );
    // Only the impostor listens there, and no WebKitWebDriver stayed to take the port later.
    expect(listensAlone(process.pid, held.port)).toBe(true);
    await waitFor('the servers to end', () =>
      descendants(process.pid).some(({ name }) => name === 'WebKitWebDriver') ? undefined : true,
    );
  });
});
