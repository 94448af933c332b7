// One start of a program built for benchmarks: it prints "first-frame <monotonic µs>" once the
// page has drawn its first frame, stays a few seconds, and exits with status 0. Start time comes
// from the same monotonic clock on both sides, so the pipe and this script's own event loop add
// nothing to it.

import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import {
  treeCpuTicks,
  treeMemory,
  treeThreadCpu,
  usedBetween,
  type ProcessStat,
  type ThreadCpu,
  type TreeMemory,
} from './proc';

/** When to read the tree, in milliseconds after the first frame. */
export interface ReadingTimes {
  memoryAt: number;
  /** Idle CPU is counted between these two moments, after the page's entry animations. */
  idleFrom: number;
  idleTo: number;
  /** Give up on a run that has not drawn its first frame or ended by then. */
  timeout: number;
}

export interface StartRun {
  firstFrameMs: number;
  /**
   * CPU time of the whole tree from start to the first frame. Unlike the time on the clock it
   * hardly moves when other programs keep the machine busy, so it compares like with like.
   */
  firstFrameCpuMs: number;
  memory: TreeMemory;
  /** Clock ticks of the whole tree while idle. */
  idleTicks: number;
  /** CPU time of the whole tree while idle, in milliseconds. */
  idleCpuMs: number;
  /** Idle CPU milliseconds of each thread that used any, by "process/thread". */
  idleCpuByThread: Record<string, number>;
  /** "host" for the program itself, else the process name. */
  processNames: string[];
}

const FIRST_FRAME = /^first-frame (\d+)$/;

/** The first-frame moment in microseconds of the monotonic clock, or null for any other line. */
export function parseFirstFrame(line: string): bigint | null {
  const match = FIRST_FRAME.exec(line.trim());
  return match ? BigInt(match[1]!) : null;
}

function sleepUntil(monotonicNs: bigint): Promise<void> {
  const waitMs = Number(monotonicNs - process.hrtime.bigint()) / 1e6;
  return new Promise((done) => setTimeout(done, Math.max(0, waitMs)));
}

const msToNs = (ms: number) => BigInt(Math.round(ms * 1e6));

/** Starts `command` (the program, then its arguments) once and reads it as it runs. */
export async function startOnce(
  command: readonly string[],
  env: NodeJS.ProcessEnv,
  times: ReadingTimes,
): Promise<StartRun> {
  const startedNs = process.hrtime.bigint();
  const [binary = '', ...args] = command;
  const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk: string) => {
    stderr = (stderr + chunk).slice(-2000);
  });
  const exited = new Promise<number | null>((done) => {
    child.once('exit', (code) => done(code));
    child.once('error', () => done(null));
  });
  const timer = setTimeout(() => child.kill('SIGKILL'), times.timeout);
  const describe = (what: string) =>
    `${binary}: ${what}${stderr.trim() ? `\n${stderr.trim().split('\n').slice(-5).join('\n')}` : ''}`;

  try {
    let cpuAtFirstFrame = new Map<number, ThreadCpu>();
    const firstFrameUs = await new Promise<bigint>((done, fail) => {
      const lines = createInterface({ input: child.stdout });
      lines.on('line', (line) => {
        const frame = parseFirstFrame(line);
        if (frame === null) return;
        cpuAtFirstFrame = treeThreadCpu(child.pid!);
        done(frame);
      });
      void exited.then((code) =>
        fail(new Error(describe(`ended (${code}) before its first frame`))),
      );
    });
    const frameNs = firstFrameUs * 1000n;
    const pid = child.pid!;
    const at = (ms: number) => sleepUntil(frameNs + msToNs(ms));

    let memory: TreeMemory | undefined;
    let idleStart: { ticks: Map<number, ProcessStat>; threads: Map<number, ThreadCpu> } | undefined;
    const readings = [
      { ms: times.memoryAt, read: () => (memory = treeMemory(pid)) },
      {
        ms: times.idleFrom,
        read: () => (idleStart = { ticks: treeCpuTicks(pid), threads: treeThreadCpu(pid) }),
      },
    ].sort((left, right) => left.ms - right.ms);
    for (const reading of readings) {
      await at(reading.ms);
      reading.read();
    }
    await at(times.idleTo);
    const ticks = treeCpuTicks(pid);
    const threads = treeThreadCpu(pid);
    if (!ticks.has(pid) || !memory || !idleStart) {
      throw new Error(describe('ended before the readings: build it with a longer linger'));
    }
    const idleThreads = usedBetween(idleStart.threads, threads, (thread) => thread.cpuNs);
    const idleCpuByThread: Record<string, number> = {};
    for (const { entry, used } of idleThreads) {
      if (used <= 0) continue;
      const name = `${entry.process}/${entry.thread}`;
      idleCpuByThread[name] = (idleCpuByThread[name] ?? 0) + used / 1e6;
    }
    const run: StartRun = {
      firstFrameMs: Number(frameNs - startedNs) / 1e6,
      firstFrameCpuMs:
        [...cpuAtFirstFrame.values()].reduce((total, thread) => total + thread.cpuNs, 0) / 1e6,
      memory,
      idleTicks: usedBetween(idleStart.ticks, ticks, (process) => process.cpuTicks).reduce(
        (total, { used }) => total + used,
        0,
      ),
      idleCpuMs: idleThreads.reduce((total, { used }) => total + used, 0) / 1e6,
      idleCpuByThread,
      processNames: [...ticks.values()].map((process) =>
        process.pid === pid ? 'host' : process.name,
      ),
    };
    const status = await exited;
    if (status !== 0) throw new Error(describe(`ended with status ${status}`));
    return run;
  } finally {
    clearTimeout(timer);
    if (child.exitCode === null) child.kill('SIGKILL');
  }
}
