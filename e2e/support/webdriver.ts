// A WebKitWebDriver server of a session's own, through which the program is started and driven.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { waitFor } from './waiting';

export async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

/** A WebKitWebDriver server of its own. */
export interface WebDriverServer {
  /** Where it answers, for a WebDriver client. */
  address: string;
  stop(): void;
}

/**
 * Starts WebKitWebDriver on a free port with this environment, which the program it starts
 * inherits, and returns once it answers. Nothing stays behind when it never does.
 */
export async function startWebDriver(
  env: NodeJS.ProcessEnv,
  wrapper: string[] = [],
): Promise<WebDriverServer> {
  const port = await freePort();
  const address = `http://127.0.0.1:${port}`;
  // A wrapper (such as setpriv for another account) runs the server, and so the program.
  const [command, ...args] = [...wrapper, 'WebKitWebDriver', `--port=${port}`];
  const server: ChildProcess = spawn(command!, args, {
    env,
    stdio: 'ignore',
  });
  const stop = () => {
    server.kill();
  };
  try {
    await waitFor('the WebDriver server', async () => {
      const response = await fetch(`${address}/status`);
      return response.ok ? true : undefined;
    });
  } catch (error) {
    stop();
    throw error;
  }
  return { address, stop };
}
