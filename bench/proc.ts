// What a running program costs, read from /proc: the processes it started, their memory and
// their CPU time. WebKit runs the page in helper processes (web, network, and any it adds later),
// so every figure covers the whole tree below the program, not the program alone.

import { readdirSync, readFileSync } from 'node:fs';

export interface ProcessStat {
  pid: number;
  name: string;
  parent: number;
  /** User plus system CPU time in clock ticks. */
  cpuTicks: number;
}

/**
 * One line of /proc/<pid>/stat. The name sits in parentheses and may itself hold spaces and
 * parentheses, so the fields after it are counted from the last ")".
 */
export function parseStat(line: string): ProcessStat | null {
  const open = line.indexOf('(');
  const close = line.lastIndexOf(')');
  if (open < 0 || close < open) return null;
  const pid = Number(line.slice(0, open).trim());
  // After the name: state, ppid, pgrp, session, tty_nr, tpgid, flags, minflt, cminflt, majflt,
  // cmajflt, utime, stime, ...
  const rest = line
    .slice(close + 1)
    .trim()
    .split(/\s+/);
  const parent = Number(rest[1]);
  const utime = Number(rest[11]);
  const stime = Number(rest[12]);
  if (![pid, parent, utime, stime].every(Number.isInteger)) return null;
  return { pid, name: line.slice(open + 1, close), parent, cpuTicks: utime + stime };
}

/** The root and every process below it, parents before children. */
export function descendants(root: number, processes: readonly ProcessStat[]): ProcessStat[] {
  const children = new Map<number, ProcessStat[]>();
  for (const process of processes) {
    const siblings = children.get(process.parent) ?? [];
    siblings.push(process);
    children.set(process.parent, siblings);
  }
  const tree: ProcessStat[] = [];
  const rootStat = processes.find((process) => process.pid === root);
  if (!rootStat) return tree;
  const queue = [rootStat];
  const seen = new Set<number>();
  while (queue.length > 0) {
    const next = queue.shift()!;
    if (seen.has(next.pid)) continue;
    seen.add(next.pid);
    tree.push(next);
    queue.push(...(children.get(next.pid) ?? []));
  }
  return tree;
}

export interface MemoryUse {
  /** Proportional set size: shared pages split evenly among the processes that map them. */
  pssKiB: number;
  /**
   * Pages the process wrote and shares with no one (private dirty): its own heap and buffers.
   * Unlike PSS and clean pages, other programs mapping the same libraries cannot move it.
   */
  privateKiB: number;
  rssKiB: number;
}

/** The figures of /proc/<pid>/smaps_rollup in KiB, or null when it has none. */
export function parseRollup(smapsRollup: string): MemoryUse | null {
  const field = (name: string) => {
    const match = new RegExp(`^${name}:\\s+(\\d+) kB$`, 'm').exec(smapsRollup);
    return match ? Number(match[1]) : null;
  };
  const [pss, privateDirty, rss] = ['Pss', 'Private_Dirty', 'Rss'].map(field);
  if (pss == null || privateDirty == null || rss == null) return null;
  return { pssKiB: pss, privateKiB: privateDirty, rssKiB: rss };
}

function readOrNull(path: string): string | null {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    // The process ended between listing and reading.
    return null;
  }
}

export function allProcesses(): ProcessStat[] {
  const processes: ProcessStat[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const line = readOrNull(`/proc/${entry}/stat`);
    const stat = line === null ? null : parseStat(line);
    if (stat) processes.push(stat);
  }
  return processes;
}

export function processTree(root: number): ProcessStat[] {
  return descendants(root, allProcesses());
}

export interface TreeMemory extends MemoryUse {
  byProcess: ({ name: string } & MemoryUse)[];
}

/** How the memory of a tree's processes is read: the real /proc, or a stand-in for tests. */
export interface MemorySource {
  /** The text of /proc/<pid>/smaps_rollup, or null when it cannot be read. */
  rollup(pid: number): string | null;
  /** Whether the process still runs, so that an unreadable one can be told from an ended one. */
  running(pid: number): boolean;
}

const procMemory: MemorySource = {
  rollup: (pid) => readOrNull(`/proc/${pid}/smaps_rollup`),
  running: (pid) => readOrNull(`/proc/${pid}/stat`) !== null,
};

/**
 * Memory summed over the tree. PSS counts a shared library once in all, split among those that
 * map it; on a machine where other programs map the same libraries it shrinks, so the private
 * dirty figure, which they cannot move, stands beside it. A process that ended since the tree
 * was listed holds nothing; one that runs but cannot be read fails the reading, since leaving
 * it out would make the sum look smaller than it is.
 */
export function sumTreeMemory(
  root: number,
  tree: readonly ProcessStat[],
  source: MemorySource,
): TreeMemory {
  const byProcess: ({ name: string } & MemoryUse)[] = [];
  for (const process of tree) {
    const rollup = source.rollup(process.pid);
    const use = rollup === null ? null : parseRollup(rollup);
    const name = process.pid === root ? 'host' : process.name;
    if (use) byProcess.push({ name, ...use });
    else if (source.running(process.pid)) {
      throw new Error(`cannot read the memory of ${name} (pid ${process.pid})`);
    }
  }
  const sum = (pick: (use: MemoryUse) => number) =>
    byProcess.reduce((total, entry) => total + pick(entry), 0);
  return {
    pssKiB: sum((use) => use.pssKiB),
    privateKiB: sum((use) => use.privateKiB),
    rssKiB: sum((use) => use.rssKiB),
    byProcess,
  };
}

export function treeMemory(root: number): TreeMemory {
  return sumTreeMemory(root, processTree(root), procMemory);
}

/** CPU ticks per process of the tree, keyed by pid, so two readings can be compared. */
export function treeCpuTicks(root: number): Map<number, ProcessStat> {
  return new Map(processTree(root).map((process) => [process.pid, process]));
}

export interface ThreadCpu {
  /** "host" for the program itself, else the process name. */
  process: string;
  thread: string;
  cpuNs: number;
}

/** Time on the CPU in nanoseconds: the first figure of /proc/<pid>/task/<tid>/schedstat. */
export function parseSchedstat(schedstat: string): number | null {
  const first = schedstat.trim().split(/\s+/)[0] ?? '';
  return /^\d+$/.test(first) ? Number(first) : null;
}

/**
 * CPU time of every thread in the tree, keyed by thread id. Clock ticks come in 10 ms steps,
 * too coarse for a program that should be doing nothing; the scheduler counts nanoseconds.
 */
export function treeThreadCpu(root: number): Map<number, ThreadCpu> {
  const threads = new Map<number, ThreadCpu>();
  for (const process of processTree(root)) {
    let tasks: string[];
    try {
      tasks = readdirSync(`/proc/${process.pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      const schedstat = readOrNull(`/proc/${process.pid}/task/${task}/schedstat`);
      const cpuNs = schedstat === null ? null : parseSchedstat(schedstat);
      if (cpuNs === null) continue;
      threads.set(Number(task), {
        process: process.pid === root ? 'host' : process.name,
        thread: (readOrNull(`/proc/${process.pid}/task/${task}/comm`) ?? '').trim(),
        cpuNs,
      });
    }
  }
  return threads;
}

/**
 * What each entry of a reading used since an earlier reading of the same tree. An entry that
 * started in between counts from zero; one that ended in between took its use with it and is
 * absent.
 */
export function usedBetween<T>(
  before: ReadonlyMap<number, T>,
  after: ReadonlyMap<number, T>,
  amount: (entry: T) => number,
): { entry: T; used: number }[] {
  return [...after].map(([id, entry]) => {
    const earlier = before.get(id);
    return { entry, used: amount(entry) - (earlier === undefined ? 0 : amount(earlier)) };
  });
}
