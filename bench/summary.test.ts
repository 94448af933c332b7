import { describe, expect, it } from 'vitest';
import type { StartRun } from './launch';
import { medianByName, summarizeRuns } from './summary';

function run(
  firstFrameMs: number,
  web: { pssKiB: number; privateKiB: number } | null,
  idleCpuByThread: Record<string, number>,
): StartRun {
  const host = { name: 'host', pssKiB: 51200, privateKiB: 30720, rssKiB: 140000 };
  const byProcess = web ? [host, { name: 'WebKitWebProces', rssKiB: 0, ...web }] : [host];
  const sum = (pick: (entry: (typeof byProcess)[number]) => number) =>
    byProcess.reduce((total, entry) => total + pick(entry), 0);
  const idleCpuMs = Object.values(idleCpuByThread).reduce((total, ms) => total + ms, 0);
  return {
    firstFrameMs,
    // A busy machine stretches the clock far more than the CPU time.
    firstFrameCpuMs: firstFrameMs / 3,
    memory: {
      pssKiB: sum((entry) => entry.pssKiB),
      privateKiB: sum((entry) => entry.privateKiB),
      rssKiB: sum((entry) => entry.rssKiB),
      byProcess,
    },
    idleTicks: Math.floor(idleCpuMs / 10),
    idleCpuMs,
    idleCpuByThread,
    processNames: byProcess.map((entry) => entry.name),
  };
}

describe('medianByName', () => {
  it('counts a name missing from a run as zero there', () => {
    const figures: Record<string, number>[] = [{ a: 4, b: 9 }, { a: 6 }, { a: 5 }];
    expect(medianByName(figures, (figure) => figure)).toEqual({ a: 5, b: 0 });
  });
});

describe('summarizeRuns', () => {
  const runs = [
    run(900, { pssKiB: 102400, privateKiB: 40960 }, { 'host/PressureMonitor': 4.5 }),
    run(2500, { pssKiB: 81920, privateKiB: 35840 }, { 'host/PressureMonitor': 4.8, 'host/x': 1 }),
    run(1000, { pssKiB: 92160, privateKiB: 36864 }, { 'host/PressureMonitor': 4.1 }),
  ];

  it('takes medians of the start, the total memory and each process in MiB', () => {
    const summary = summarizeRuns(runs, []);
    expect(summary.firstFrameMs).toEqual({ median: 1000, min: 900, max: 2500, runs: 3 });
    expect(summary.firstFrameCpuMs.median).toBeCloseTo(1000 / 3);
    expect(summary.memoryMiB.median).toBe(140);
    expect(summary.byProcess).toEqual({
      host: { memoryMiB: 50, privateMemoryMiB: 30 },
      WebKitWebProces: { memoryMiB: 90, privateMemoryMiB: 36 },
    });
  });

  it('keeps only threads that used CPU in most runs, busiest first', () => {
    expect(summarizeRuns(runs, []).idleThreadsMs).toEqual({ 'host/PressureMonitor': 4.5 });
  });

  it('counts a helper process missing from some runs as holding nothing there', () => {
    const summary = summarizeRuns([runs[0]!, run(950, null, {}), run(980, null, {})], []);
    expect(summary.byProcess.WebKitWebProces).toEqual({ memoryMiB: 0, privateMemoryMiB: 0 });
  });

  it('reports the failures when no run succeeded', () => {
    expect(() => summarizeRuns([], ['tavroOVAMI: ended (101) before its first frame'])).toThrow(
      /ended \(101\)/,
    );
  });
});
