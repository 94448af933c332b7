// Medians over a series of starts of one program, overall and per process and thread.

import type { StartRun } from './launch';
import { median, summarize, type Summary } from './stats';

export interface ProcessMemory {
  /** PSS in MiB. */
  memoryMiB: number;
  /** Private dirty memory in MiB. */
  privateMemoryMiB: number;
}

export interface ProgramRuns {
  firstFrameMs: Summary;
  firstFrameCpuMs: Summary;
  memoryMiB: Summary;
  privateMemoryMiB: Summary;
  /** Medians per process of the tree: "host" is the program itself. */
  byProcess: Record<string, ProcessMemory>;
  idleTicks: Summary;
  idleCpuMs: Summary;
  /** Median idle CPU milliseconds per "process/thread", busiest first. */
  idleThreadsMs: Record<string, number>;
  failures: string[];
}

const KIB_PER_MIB = 1024;

/**
 * The median of each named figure over the runs. A name missing from a run counts as zero
 * there: a thread that never woke used nothing, a helper that never started held nothing.
 */
export function medianByName<T>(
  runs: readonly T[],
  figures: (run: T) => Record<string, number>,
): Record<string, number> {
  const perRun = runs.map(figures);
  const names = [...new Set(perRun.flatMap((figure) => Object.keys(figure)))];
  return Object.fromEntries(
    names.map((name) => [name, median(perRun.map((figure) => figure[name] ?? 0))]),
  );
}

export function summarizeRuns(runs: readonly StartRun[], failures: string[]): ProgramRuns {
  if (runs.length === 0) throw new Error(`every run failed:\n${failures.join('\n')}`);
  const perProcess = (pick: (use: { pssKiB: number; privateKiB: number }) => number) =>
    medianByName(runs, (run) =>
      Object.fromEntries(
        run.memory.byProcess.map((entry) => [entry.name, pick(entry) / KIB_PER_MIB]),
      ),
    );
  const memory = perProcess((use) => use.pssKiB);
  const privateMemory = perProcess((use) => use.privateKiB);
  const threads = Object.entries(medianByName(runs, (run) => run.idleCpuByThread))
    .filter(([, ms]) => ms > 0)
    .sort(([, left], [, right]) => right - left);
  return {
    firstFrameMs: summarize(runs.map((run) => run.firstFrameMs)),
    firstFrameCpuMs: summarize(runs.map((run) => run.firstFrameCpuMs)),
    memoryMiB: summarize(runs.map((run) => run.memory.pssKiB / KIB_PER_MIB)),
    privateMemoryMiB: summarize(runs.map((run) => run.memory.privateKiB / KIB_PER_MIB)),
    byProcess: Object.fromEntries(
      Object.keys(memory).map((name) => [
        name,
        { memoryMiB: memory[name]!, privateMemoryMiB: privateMemory[name]! },
      ]),
    ),
    idleTicks: summarize(runs.map((run) => run.idleTicks)),
    idleCpuMs: summarize(runs.map((run) => run.idleCpuMs)),
    idleThreadsMs: Object.fromEntries(threads),
    failures,
  };
}
