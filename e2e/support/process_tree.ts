// The machine's processes as /proc shows them, for tests that look at what the program started.
// Every walk over /proc in the tests is this one.
import { existsSync, readdirSync, readFileSync, readlinkSync } from 'node:fs';

export interface ProcessInfo {
  pid: number;
  parent: number;
  name: string;
  /** The one-letter state: "Z" for one that has ended and waits only for its parent. */
  state: string;
  uid: number;
  command: string;
}

/** Every process that can be read; one that ends while it is read is left out. */
export function processes(): ProcessInfo[] {
  const found: ProcessInfo[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // "pid (name) state parent …": the name may hold spaces and parentheses.
      const close = stat.lastIndexOf(')');
      const [state = '', parent = ''] = stat.slice(close + 2).split(' ');
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      found.push({
        pid: Number(entry),
        parent: Number(parent),
        name: stat.slice(stat.indexOf('(') + 1, close),
        state,
        uid: Number(/^Uid:\s+(\d+)/m.exec(status)?.[1]),
        command: readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').join(' ').trim(),
      });
    } catch {
      // the process ended while we looked
    }
  }
  return found;
}

/** The processes that still run: those that have ended and wait for their parent left out. */
export function runningProcesses(): ProcessInfo[] {
  return processes().filter(({ state }) => state !== 'Z');
}

/**
 * The environment `pid` started with, as NAME=value entries; empty when it cannot be read
 * (ended, or not ours to read).
 */
export function environmentOf(pid: number): string[] {
  try {
    return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean);
  } catch {
    return [];
  }
}

/** The value of `name` in the environment `pid` started with, or undefined. */
export function variableOf(pid: number, name: string): string | undefined {
  const entry = environmentOf(pid).find((line) => line.startsWith(`${name}=`));
  return entry?.slice(name.length + 1);
}

/** The running processes whose environment holds this exact NAME=value entry. */
export function processesWith(entry: string): ProcessInfo[] {
  return runningProcesses().filter(({ pid }) => environmentOf(pid).includes(entry));
}

/**
 * The process id a file holds once it has been written whole, as one line of digits; null
 * before that (missing, empty while it is being written, half a line) and for 0 or less.
 * `Number('')` is 0, and a signal to process 0 goes to the tests' own process group.
 */
export function processIdIn(file: string): number | null {
  const text = existsSync(file) ? readFileSync(file, 'utf8') : '';
  const pid = /^(\d+)\n$/.exec(text) ? Number(text) : 0;
  return pid > 0 ? pid : null;
}

/**
 * Whether the process `pid` exists (a zombie too). Only a positive id names one process: 0 and
 * the negative ids name groups, which are never asked.
 */
export function processExists(pid: number): boolean {
  if (!Number.isSafeInteger(pid) || pid <= 0) return false;
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** Which namespace of this kind (pid, net, user, mnt…) `pid` is in. */
export function namespace(pid: number, kind: string): string {
  return readlinkSync(`/proc/${pid}/ns/${kind}`);
}

/** The names the kernel gives the engine's processes (their first 15 characters). */
export const WEB_PROCESS = 'WebKitWebProces';
export const NETWORK_PROCESS = 'WebKitNetworkPr';

/** The web processes below `pid`: the pages' processes of a program. */
export function webProcessesBelow(pid: number): ProcessInfo[] {
  return descendants(pid).filter(({ name }) => name === WEB_PROCESS);
}

/** The processes below `pid`, at any depth. */
export function descendants(pid: number): ProcessInfo[] {
  const all = processes();
  const found: ProcessInfo[] = [];
  const parents = new Set([pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const candidate of all) {
      if (parents.has(candidate.parent) && !parents.has(candidate.pid)) {
        parents.add(candidate.pid);
        found.push(candidate);
        grew = true;
      }
    }
  }
  return found;
}
