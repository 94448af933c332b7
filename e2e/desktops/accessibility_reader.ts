import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { waitFor, type Desktop } from '../harness';

// accessibility.py runs on Debian's own Python, which has pyatspi, whatever python3 the PATH
// finds first.
const PYTHON = '/usr/bin/python3';
const READER = join(import.meta.dirname, 'accessibility.py');
// GTK 3 names the application on the bus by its program name, the identifier the tests are
// built with.
const APPLICATION = 'com.example.ovami';

export interface AccessibleNode {
  role: string;
  name: string;
  text: string | null;
  focusable: boolean;
  showing: boolean;
  editable: boolean;
  actions: string[];
  live: string | null;
  children: AccessibleNode[];
}

function flatten(node: AccessibleNode): AccessibleNode[] {
  return [node, ...node.children.flatMap(flatten)];
}

/** Every node of the program's accessible tree, in tree order. */
export async function accessibleTree(desktop: Desktop): Promise<AccessibleNode[]> {
  const output = await desktop.run(PYTHON, [READER, 'tree', APPLICATION]);
  return flatten(JSON.parse(output) as AccessibleNode);
}

/** Chooses the accessible of `role` named `name`, as a screen reader user does. */
export async function activate(desktop: Desktop, role: string, name: string): Promise<void> {
  await desktop.run(PYTHON, [READER, 'activate', APPLICATION, role, name]);
}

/** A text change that a live region announced. */
export interface Announcement {
  live: string;
  text: string | null;
}

/**
 * Listens to the live regions of the program for `seconds`; resolves once listening, with
 * a promise of every announcement heard.
 */
export async function listenToLiveRegions(
  desktop: Desktop,
  seconds: number,
): Promise<Promise<Announcement[]>> {
  const listener = spawn(PYTHON, [READER, 'listen', APPLICATION, String(seconds)], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  listener.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const finished = new Promise<Announcement[]>((done, fail) => {
    listener.once('error', fail);
    listener.once('exit', (status) => {
      if (status !== 0) fail(new Error(`the listener ended with status ${status}`));
      const lines = output.split('\n').filter((line) => line.startsWith('{'));
      done(lines.map((line) => JSON.parse(line) as Announcement));
    });
  });
  await waitFor('the listener', () => (output.includes('listening') ? true : undefined));
  return finished;
}
