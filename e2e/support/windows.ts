// The program's windows on an X display, found by scripts/find-window: the one way the tests,
// the screenshots and the install checks look for a window.
import { execFile } from 'node:child_process';
import { resolve } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const finder = resolve(import.meta.dirname, '../../scripts/find-window');

export interface FoundWindow {
  /** The X window id, in hexadecimal. */
  id: string;
  width: number;
  height: number;
}

export interface WindowQuery {
  /** Only the windows this process says are its own. */
  pid?: number;
  /** Windows that are not shown as well. */
  hiddenToo?: boolean;
  /** The environment that names the display; the tests' own unless given. */
  env?: NodeJS.ProcessEnv;
}

/**
 * The windows titled exactly `title` (any title, where undefined, of the process `query.pid`),
 * the largest first. Rejects, with the finder's reason, when the display cannot be asked: no
 * answer is never taken for no window.
 */
export async function findWindows(
  title: string | undefined,
  query: WindowQuery = {},
): Promise<FoundWindow[]> {
  const args = [
    ...(query.pid === undefined ? [] : ['--pid', String(query.pid)]),
    ...(query.hiddenToo ? ['--hidden-too'] : []),
    '--',
    ...(title === undefined ? [] : [title]),
  ];
  const { stdout } = await run(finder, args, { env: query.env ?? process.env }).catch(
    (error: { stderr?: string; message: string }) => {
      throw new Error(error.stderr?.trim() || error.message);
    },
  );
  return stdout
    .split('\n')
    .filter(Boolean)
    .map((line) => {
      const [id, width, height] = line.split(' ');
      return { id: id!, width: Number(width), height: Number(height) };
    });
}

/** The id of the largest shown window titled exactly `title`, or undefined while there is none. */
export async function shownWindow(
  title: string,
  env: NodeJS.ProcessEnv = process.env,
): Promise<string | undefined> {
  return (await findWindows(title, { env }))[0]?.id;
}
