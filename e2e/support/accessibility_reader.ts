import { spawn } from 'node:child_process';
import { join } from 'node:path';
import type { Desktop } from './desktops';
import { appIdentifier } from './harness';
import { waitFor } from './waiting';

// accessibility.py runs on Debian's own Python, which has pyatspi, whatever python3 the PATH
// finds first.
const PYTHON = '/usr/bin/python3';
const READER = join(import.meta.dirname, 'accessibility.py');
// GTK 3 names the application on the bus by its program name, the identifier the tests are
// built with.
const APPLICATION = appIdentifier();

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

/** Text inserted into an accessible, as a listener hears of it. */
export interface TextInsertion {
  role: string;
  name: string;
  live: string | null;
  inserted: string | null;
}

export interface Listener {
  /** What has been heard so far. */
  heard(): TextInsertion[];
  stop(): Promise<void>;
}

/** Starts listening to text inserted anywhere on the desktop; resolves once it listens. */
export async function listenToTextChanges(desktop: Desktop): Promise<Listener> {
  const listener = spawn(PYTHON, [READER, 'listen'], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  listener.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const ended = new Promise<void>((done) => listener.once('exit', () => done()));
  await waitFor('the listener', () => (output.includes('listening') ? true : undefined));
  return {
    heard: () =>
      output
        .split('\n')
        .filter((line) => line.startsWith('{'))
        .map((line) => JSON.parse(line) as TextInsertion),
    async stop() {
      listener.kill('SIGTERM');
      const timer = setTimeout(() => listener.kill('SIGKILL'), 3_000);
      await ended;
      clearTimeout(timer);
    },
  };
}
