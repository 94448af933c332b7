// A WebKitWebDriver server of a session's own, through which the program is started and driven.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { listensAlone } from './listening';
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
 * inherits, and returns once it answers there from a socket of its own. A port that another
 * holds (taken between its choice and the server's start, as tests run beside each other) is
 * given up for another: the other answers at once, before ours has even failed to listen, so
 * an answer alone proves nothing. Nothing stays behind when the server never answers.
 */
export async function startWebDriver(
  env: NodeJS.ProcessEnv,
  wrapper: string[] = [],
  choosePort: () => Promise<number> = freePort,
): Promise<WebDriverServer> {
  for (let attempt = 1; ; attempt++) {
    const port = await choosePort();
    const address = `http://127.0.0.1:${port}`;
    // A wrapper (such as setpriv for another account) runs the server, and so the program; it
    // becomes the server, which keeps its process id.
    const [command, ...args] = [...wrapper, 'WebKitWebDriver', `--port=${port}`];
    const server: ChildProcess = spawn(command!, args, { env, stdio: 'ignore' });
    let exited = false;
    server.once('exit', () => (exited = true));
    const stop = () => {
      server.kill();
    };
    let answer: 'answers' | 'ended' | 'taken';
    try {
      answer = await waitFor('the WebDriver server', async () => {
        if (exited) return 'ended';
        const response = await fetch(`${address}/status`);
        if (!response.ok) return undefined;
        return listensAlone(server.pid!, port) ? 'answers' : 'taken';
      });
    } catch (error) {
      stop();
      throw error;
    }
    if (answer === 'answers') return { address, stop };
    stop();
    if (attempt === 3) {
      const why = answer === 'ended' ? 'it ended at its start' : 'another server held its port';
      throw new Error(`WebKitWebDriver did not start: ${why}, ${attempt} times`);
    }
  }
}
