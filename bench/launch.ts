// One start of a program built for benchmarks: it prints "first-frame <monotonic µs>" once the
// page has drawn its first frame, stays a few seconds, and exits with status 0. Start time comes
// from the same monotonic clock on both sides, so the pipe and this script's own event loop add
// nothing to it.

import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { ticksBetween, treeCpuTicks, treeMemory, type ProcessStat, type TreeMemory } from './proc';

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
  memory: TreeMemory;
  idleTicks: number;
  /** Idle ticks per process, by role: "host" for the program itself, else the process name. */
  idleTicksByProcess: Record<string, number>;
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

export async function startOnce(
  binary: string,
  env: NodeJS.ProcessEnv,
  times: ReadingTimes,
): Promise<StartRun> {
  const startedNs = process.hrtime.bigint();
  const child = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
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
    const firstFrameUs = await new Promise<bigint>((done, fail) => {
      const lines = createInterface({ input: child.stdout });
      lines.on('line', (line) => {
        const frame = parseFirstFrame(line);
        if (frame !== null) done(frame);
      });
      void exited.then((code) =>
        fail(new Error(describe(`ended (${code}) before its first frame`))),
      );
    });
    const frameNs = firstFrameUs * 1000n;
    const pid = child.pid!;
    const at = (ms: number) => sleepUntil(frameNs + msToNs(ms));

    let memory: TreeMemory | undefined;
    let idleStart: Map<number, ProcessStat> | undefined;
    const readings = [
      { ms: times.memoryAt, read: () => (memory = treeMemory(pid)) },
      { ms: times.idleFrom, read: () => (idleStart = treeCpuTicks(pid)) },
    ].sort((left, right) => left.ms - right.ms);
    for (const reading of readings) {
      await at(reading.ms);
      reading.read();
    }
    await at(times.idleTo);
    const idleEnd = treeCpuTicks(pid);
    if (!idleEnd.has(pid) || !memory || !idleStart) {
      throw new Error(describe('ended before the readings: build it with a longer linger'));
    }
    const idle = ticksBetween(idleStart, idleEnd).map((entry) => ({
      ...entry,
      name: entry.pid === pid ? 'host' : entry.name,
    }));
    const idleTicksByProcess: Record<string, number> = {};
    for (const entry of idle) {
      idleTicksByProcess[entry.name] = (idleTicksByProcess[entry.name] ?? 0) + entry.ticks;
    }
    const run: StartRun = {
      firstFrameMs: Number(frameNs - startedNs) / 1e6,
      memory,
      idleTicks: idle.reduce((total, entry) => total + entry.ticks, 0),
      idleTicksByProcess,
      processNames: idle.map((entry) => entry.name),
    };
    const status = await exited;
    if (status !== 0) throw new Error(describe(`ended with status ${status}`));
    return run;
  } finally {
    clearTimeout(timer);
    if (child.exitCode === null) child.kill('SIGKILL');
  }
}
