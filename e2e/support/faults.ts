// Faults made from outside the way the system makes them: a part of the program killed, its
// display ended. A watched run is a session of the automation build whose standard error is
// kept and whose processes are remembered, so that a test can tell what the program said and
// whether anything of it outlived it.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { newDataHome, waitFor, type AppOptions, type AppSession } from './harness';
import { ownErrorLines } from './native';
import { descendants, processesWith } from './process_tree';

export { NETWORK_PROCESS, WEB_PROCESS } from './process_tree';

export interface WatchedRun {
  app: AppSession;
  /** The program's own process. */
  pid: number;
  /** The lines the program itself wrote to standard error (the engine's warnings aside). */
  ownErrorLines(): string[];
  /** Notes the program's processes as they are now, for `leftOver`. */
  remember(): void;
  /** The processes of the program noted so far that still run. */
  leftOver(): string[];
  /** Whether the program still runs. */
  running(): boolean;
}

/** Whether `pid` runs; a zombie has ended, only its parent's wait is missing. */
function alive(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

/**
 * Starts a session through `start` whose program writes its standard error to a file of the
 * session's data folder: WebKitWebDriver hands its own on to the program it starts.
 */
export async function startWatched(
  start: (options?: AppOptions) => Promise<AppSession>,
  options: AppOptions = {},
): Promise<WatchedRun> {
  const dataHome = options.dataHome ?? newDataHome();
  const errorFile = join(dataHome, 'errors.txt');
  const app = await start({
    ...options,
    dataHome,
    wrapper: ['sh', '-c', 'exec "$@" 2>>"$0"', errorFile, ...(options.wrapper ?? [])],
  });
  const pid = app.pid;
  if (pid <= 0) throw new Error('the session knows no process of its program');
  const seen = new Map<number, string>([[pid, 'the program']]);
  const run: WatchedRun = {
    app,
    pid,
    ownErrorLines: () =>
      ownErrorLines({
        errors: () => (existsSync(errorFile) ? readFileSync(errorFile, 'utf8') : ''),
      }),
    remember() {
      for (const part of descendants(pid)) seen.set(part.pid, `${part.pid} ${part.command}`);
    },
    leftOver: () => [...seen].filter(([part]) => alive(part)).map(([, what]) => what),
    running: () => alive(pid),
  };
  run.remember();
  return run;
}

/** The pid of the program's part called `name`, once there is one that is not `old`. */
export async function partOf(
  run: WatchedRun,
  name: string,
  old?: number,
  timeoutMs?: number,
): Promise<number> {
  const pid = await waitFor(
    `a ${name} of the program`,
    () =>
      descendants(run.pid).find((part) => part.name === name && part.pid !== old && alive(part.pid))
        ?.pid,
    timeoutMs,
  );
  run.remember();
  return pid;
}

/** The processes below `pid`, at any depth, from the kernel's lists of each thread's children. */
function below(pid: number): number[] {
  const found: number[] = [];
  let threads: string[] = [];
  try {
    threads = readdirSync(`/proc/${pid}/task`);
  } catch {
    return found;
  }
  for (const thread of threads) {
    let children = '';
    try {
      children = readFileSync(`/proc/${pid}/task/${thread}/children`, 'utf8');
    } catch {
      continue;
    }
    for (const child of children.split(' ').filter(Boolean).map(Number)) {
      found.push(child, ...below(child));
    }
  }
  return found;
}

function nameOf(pid: number): string | undefined {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trimEnd();
  } catch {
    return undefined;
  }
}

/**
 * Kills the next process of the program called `name` (other than `old`) with SIGKILL the
 * moment it shows, that is as soon as the engine's program has been started in it, before it
 * has told the program who it is; for `timeoutMs` at most. Looks again as soon as the tests'
 * own events have had their turn, so that it comes within a millisecond or so without holding
 * up the process it runs in.
 */
export async function killAsItStarts(
  run: WatchedRun,
  name: string,
  old?: number,
  timeoutMs = 20_000,
): Promise<number> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const pid = below(run.pid).find((part) => part !== old && nameOf(part) === name);
    if (pid !== undefined) {
      process.kill(pid, 'SIGKILL');
      run.remember();
      return pid;
    }
    await new Promise((done) => setImmediate(done));
  }
  throw new Error(`no new ${name} of the program within ${timeoutMs} ms`);
}

/** Kills the program's part called `name` with SIGKILL, as the out-of-memory killer does. */
export async function killPart(run: WatchedRun, name: string): Promise<number> {
  const pid = await partOf(run, name);
  process.kill(pid, 'SIGKILL');
  return pid;
}

/** The process of a desktop called `name`, such as its X server or compositor. */
export function desktopProcess(env: NodeJS.ProcessEnv, name: string): number {
  const found = processesWith(`TAVRO_DESKTOP=${env.TAVRO_DESKTOP}`).filter(
    (candidate) => candidate.name === name,
  );
  if (found.length !== 1) throw new Error(`${found.length} processes ${name} on the desktop`);
  return found[0]!.pid;
}

/**
 * Waits for the program of `run` to end and for every process of it noted so far to be gone;
 * gives the exit status and what is still left after a while.
 */
export async function programEnd(run: WatchedRun): Promise<{ status: number; left: string[] }> {
  const status = await waitFor('the program to end', () => run.app.exitStatus() ?? undefined);
  // The engine's processes end as they find the program gone.
  const left = await waitFor(
    'the processes of the program to end',
    () => (run.leftOver().length === 0 ? [] : undefined),
    10_000,
  ).catch(() => run.leftOver());
  return { status, left };
}
