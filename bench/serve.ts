// The cost of serving the whole page once from the compiled-in table, as the web view's scheme
// handler does on every load: one look-up and one full Brotli decompression per file.

import { execFileSync } from 'node:child_process';

export interface ServeTiming {
  name: string;
  microseconds: number;
}

const MICROSECONDS_PER: Record<string, number> = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };

/** The per-iteration times of a `--benchmark_format=json` report, in microseconds. */
export function parseBenchmarkReport(json: string): ServeTiming[] {
  const report = JSON.parse(json) as {
    benchmarks?: { name: string; real_time: number; time_unit: string; run_type?: string }[];
  };
  return (report.benchmarks ?? [])
    .filter((entry) => entry.run_type === undefined || entry.run_type === 'iteration')
    .map((entry) => {
      const scale = MICROSECONDS_PER[entry.time_unit];
      if (scale === undefined) throw new Error(`unknown time unit ${entry.time_unit}`);
      return { name: entry.name, microseconds: entry.real_time * scale };
    });
}

export function serveTimings(benchmark: string): ServeTiming[] {
  const report = execFileSync(benchmark, ['--benchmark_format=json'], {
    encoding: 'utf8',
    timeout: 120_000,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return parseBenchmarkReport(report);
}
