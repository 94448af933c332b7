import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { backend } from './backend';
import { prepareRun, removeDataHome, type ProgramOptions } from './harness';
import { findWindows } from './windows';

const run = promisify(execFile);
const repository = resolve(import.meta.dirname, '../..');
/** A GTK module that runs PAGE_SCRIPT in the program's page once it has loaded. */
export const pageScriptModule = join(
  repository,
  'build/program/host/tests/libpage_script_module.so',
);
/**
 * Whether the program loads that module: it is a GTK 3 module, and GTK 4 loads no modules, so
 * the tests that run a script in the shipped page through it do not apply to the GTK 4 program.
 */
export const pageScriptModuleLoads = backend === 'gtk3';

/**
 * The keys that choose an entry of the menu bar, the menu and the entry counted from 0. F10
 * opens the first menu and Right the next in both toolkits, but GTK 3 highlights no entry of
 * the opened menu yet where GTK 4 highlights its first.
 */
export function menuEntryKeys(menu: number, entry: number): string[] {
  const downs = backend === 'gtk3' ? entry + 1 : entry;
  return [
    'F10',
    ...Array<string>(menu).fill('Right'),
    ...Array<string>(downs).fill('Down'),
    'Return',
  ];
}

/** One run of a program started directly, with data folders of its own. */
export interface NativeRun {
  pid: number;
  /** The program's environment, which names its display. */
  env: NodeJS.ProcessEnv;
  dataHome: string;
  output(): string;
  errors(): string;
  /** The exit status, or the signal's name, once the program has ended; null while it runs. */
  ended(): number | string | null;
  /** Waits for the program to end on its own and gives its status. */
  end(timeoutMs?: number): Promise<number | string>;
  /** Ends the program if it still runs and removes its folders. */
  stop(): Promise<void>;
}

export type NativeOptions = ProgramOptions;

/** Starts `binary` directly, through the one preparation of a start, with its output read. */
export function launch(binary: string, options: NativeOptions = {}): NativeRun {
  const { dataHome, env } = prepareRun(binary, options);
  const [command, ...args] = [...(options.wrapper ?? []), binary];
  const child: ChildProcess = spawn(command!, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stdout?.on('data', (chunk) => (output += String(chunk)));
  child.stderr?.on('data', (chunk) => (errors += String(chunk)));
  let status: number | string | null = null;
  const exited = new Promise<number | string>((done) =>
    child.once('exit', (code, signal) => {
      status = code ?? signal ?? 'unknown';
      done(status);
    }),
  );
  return {
    pid: child.pid ?? -1,
    env,
    dataHome,
    output: () => output,
    errors: () => errors,
    ended: () => status,
    end: (timeoutMs = 20_000) =>
      Promise.race([
        exited,
        new Promise<never>((_, fail) =>
          setTimeout(() => fail(new Error('the program did not end')), timeoutMs),
        ),
      ]),
    async stop() {
      if (status === null) {
        child.kill('SIGKILL');
        await exited;
      }
      removeDataHome(dataHome);
    },
  };
}

/** The lines the program itself wrote to standard error (WebKit's own warnings aside). */
export function ownErrorLines(app: Pick<NativeRun, 'errors'>): string[] {
  return app
    .errors()
    .split('\n')
    .filter((line) => line.startsWith('tavroOVAMI:'));
}

/** The program's shown windows with exactly this title. */
async function visibleWindows(
  app: Pick<NativeRun, 'pid' | 'env'>,
  title: string,
): Promise<string[]> {
  return (await findWindows(title, { pid: app.pid, env: app.env })).map(({ id }) => id);
}

/**
 * Waits until `app` shows no window with exactly this title. A display that cannot be asked
 * fails the wait: that is not a closed window.
 */
export async function windowGone(
  app: Pick<NativeRun, 'pid' | 'env'>,
  title: string,
  timeoutMs = 10_000,
): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while ((await visibleWindows(app, title)).length > 0) {
    if (Date.now() > deadline) throw new Error(`the window "${title}" is still shown`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

/** The visible top-level window of `app` with exactly this title, once there is one. */
export async function windowOf(app: NativeRun, title: string, timeoutMs = 30_000): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const id = (await visibleWindows(app, title))[0];
    if (id) return id;
    if (app.ended() !== null) {
      throw new Error(
        `the program ended (${app.ended()}) without the window "${title}": ${app.errors()}`,
      );
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for the window "${title}"`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

/** Gives `window` the keyboard focus, as a window manager would, and presses `keys` in turn. */
export async function pressKeys(window: string, ...keys: string[]): Promise<void> {
  await run('xdotool', ['windowfocus', '--sync', window]);
  for (const key of keys) {
    await run('xdotool', ['key', key]);
    await new Promise((done) => setTimeout(done, 200));
  }
}

/** Waits until the program has written `line` to standard output; fails if it ends first. */
export async function waitForOutput(app: NativeRun, line: string): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (!app.output().split('\n').includes(line)) {
    if (app.ended() !== null)
      throw new Error(`the program ended (${app.ended()}): ${app.errors()}`);
    if (Date.now() > deadline) throw new Error(`no "${line}" in: ${app.output()}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}
