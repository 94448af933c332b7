// `make bench`: the calculator's bench build against a bare web view window, under one X server.
// Prints the figures and writes them to build/bench/results.json.
//
//   vite-node bench/run.ts [-- --rounds N] [--keystrokes N]
//
// Start-up, memory and idle CPU come from the same runs: each program prints its first frame and
// stays HOST_BENCH_LINGER_MS (5 s) so the tree can be read at fixed moments after that frame.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkGoals, type Figures } from './goals';
import { measureKeystrokes } from './keystroke';
import { startOnce, type ReadingTimes, type StartRun } from './launch';
import type { MemoryUse } from './proc';
import { serveTimings, type ServeTiming } from './serve';
import { pageFiles, strippedSize, totals, isScriptOrStylesheet, type PageFile } from './sizes';
import { alternatingOrder, median, summarize, type Summary } from './stats';

const repository = fileURLToPath(new URL('..', import.meta.url));
const benchBuild = join(repository, 'build/bench');
const programs = {
  calculator: join(benchBuild, 'tavroOVAMI'),
  baseline: join(benchBuild, 'bench_baseline'),
} as const;
type Program = keyof typeof programs;
const serveBenchmark = join(benchBuild, 'bench/serve_page/serve_page_bench');
const pageFolder = join(repository, 'dist');
const resultsFile = join(benchBuild, 'results.json');

// The entry animations end 0.8 s after the first render; idle is counted well after them.
const READING_TIMES: ReadingTimes = {
  memoryAt: 2000,
  idleFrom: 1500,
  idleTo: 4500,
  timeout: 60_000,
};
const MIB = 1024;

function option(name: string, fallback: number): number {
  const index = process.argv.indexOf(`--${name}`);
  const value = index >= 0 ? Number(process.argv[index + 1]) : fallback;
  if (!Number.isInteger(value) || value < 1) throw new Error(`--${name} needs a positive count`);
  return value;
}

function clockTickMs(): number {
  return 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
}

function commit(): string {
  try {
    const head = execFileSync('git', ['rev-parse', '--short', 'HEAD'], {
      cwd: repository,
      encoding: 'utf8',
    }).trim();
    const dirty = execFileSync('git', ['status', '--porcelain', '--untracked-files=no'], {
      cwd: repository,
      encoding: 'utf8',
    }).trim();
    return dirty ? `${head}+changes` : head;
  } catch {
    return 'unknown';
  }
}

interface ProgramRuns {
  firstFrameMs: Summary;
  memoryMiB: Summary;
  privateMemoryMiB: Summary;
  /** Medians per process of the tree: "host" is the program itself. */
  byProcess: Record<string, { memoryMiB: number; privateMemoryMiB: number; idleTicks: number }>;
  idleTicks: Summary;
  failures: string[];
}

function medianBy<T>(runs: readonly T[], names: (run: T) => Record<string, number>) {
  const values: Record<string, number[]> = {};
  for (const run of runs) {
    for (const [name, value] of Object.entries(names(run))) (values[name] ??= []).push(value);
  }
  return Object.fromEntries(Object.entries(values).map(([name, list]) => [name, median(list)]));
}

function summarizeRuns(runs: StartRun[], failures: string[]): ProgramRuns {
  if (runs.length === 0) throw new Error(`every run failed:\n${failures.join('\n')}`);
  const perProcess = (pick: (use: MemoryUse) => number) => (run: StartRun) =>
    Object.fromEntries(run.memory.byProcess.map((entry) => [entry.name, pick(entry) / MIB]));
  const memory = medianBy(
    runs,
    perProcess((use) => use.pssKiB),
  );
  const privateMemory = medianBy(
    runs,
    perProcess((use) => use.privateKiB),
  );
  const idle = medianBy(runs, (run) => run.idleTicksByProcess);
  return {
    firstFrameMs: summarize(runs.map((run) => run.firstFrameMs)),
    memoryMiB: summarize(runs.map((run) => run.memory.pssKiB / MIB)),
    privateMemoryMiB: summarize(runs.map((run) => run.memory.privateKiB / MIB)),
    byProcess: Object.fromEntries(
      Object.keys(memory).map((name) => [
        name,
        {
          memoryMiB: memory[name]!,
          privateMemoryMiB: privateMemory[name] ?? 0,
          idleTicks: idle[name] ?? 0,
        },
      ]),
    ),
    idleTicks: summarize(runs.map((run) => run.idleTicks)),
    failures,
  };
}

async function measureStarts(rounds: number): Promise<Record<Program, ProgramRuns>> {
  // Each program keeps its own data folder for the whole series, as a user's would be between
  // starts; the warm-up start creates it and fills the disk cache.
  const dataRoot = mkdtempSync(join(tmpdir(), 'tavro-bench-'));
  const environment = (program: Program): NodeJS.ProcessEnv => ({
    ...process.env,
    XDG_DATA_HOME: join(dataRoot, program, 'data'),
    XDG_CACHE_HOME: join(dataRoot, program, 'cache'),
    XDG_CONFIG_HOME: join(dataRoot, program, 'config'),
  });
  const runs: Record<Program, StartRun[]> = { calculator: [], baseline: [] };
  const failures: Record<Program, string[]> = { calculator: [], baseline: [] };
  try {
    for (const program of ['baseline', 'calculator'] as const) {
      await startOnce(programs[program], environment(program), READING_TIMES);
    }
    const order = alternatingOrder<Program>('baseline', 'calculator', rounds);
    for (const [index, program] of order.entries()) {
      try {
        const run = await startOnce(programs[program], environment(program), READING_TIMES);
        runs[program].push(run);
        process.stdout.write(
          `  ${String(index + 1).padStart(2)}/${order.length} ${program.padEnd(10)} ` +
            `${run.firstFrameMs.toFixed(0).padStart(5)} ms ` +
            `${(run.memory.pssKiB / MIB).toFixed(1).padStart(6)} MiB ` +
            `${run.idleTicks} idle ticks\n`,
        );
      } catch (error) {
        failures[program].push(String(error));
        process.stdout.write(`  ${index + 1}/${order.length} ${program} failed: ${error}\n`);
      }
    }
  } finally {
    rmSync(dataRoot, { recursive: true, force: true });
  }
  return {
    calculator: summarizeRuns(runs.calculator, failures.calculator),
    baseline: summarizeRuns(runs.baseline, failures.baseline),
  };
}

interface Section<T> {
  value?: T;
  error?: string;
}

async function section<T>(title: string, measure: () => Promise<T> | T): Promise<Section<T>> {
  process.stdout.write(`${title}\n`);
  try {
    return { value: await measure() };
  } catch (error) {
    process.stdout.write(`  failed: ${error}\n`);
    return { error: String(error) };
  }
}

function pageSizes(files: PageFile[]) {
  return {
    files,
    total: totals(files),
    scriptAndStylesheet: totals(files.filter((file) => isScriptOrStylesheet(file.path))),
  };
}

function keystrokeFigures(samples: { key: number; text: number; frame: number }[]) {
  return {
    keystrokes: samples.length,
    keyToTextMs: summarize(samples.map((sample) => sample.text - sample.key)),
    keyToFrameMs: summarize(samples.map((sample) => sample.frame - sample.key)),
  };
}

const fixed = (value: number, digits = 1) => value.toFixed(digits);
const line = (label: string, value: string) =>
  process.stdout.write(`  ${label.padEnd(44)} ${value}\n`);

async function main(): Promise<void> {
  const rounds = option('rounds', 10);
  const keystrokes = option('keystrokes', 30);
  for (const binary of [...Object.values(programs), serveBenchmark]) {
    if (!existsSync(binary)) throw new Error(`missing ${binary}: run make bench`);
  }
  const tickMs = clockTickMs();

  const starts = await section(`Start-up, memory and idle CPU (${rounds} rounds)`, () =>
    measureStarts(rounds),
  );
  // The bench build is the release build plus the ready handler, a few hundred bytes.
  const executable = await section('Executable', () => strippedSize(programs.calculator));
  const page = await section('Page files', () => pageSizes(pageFiles(pageFolder)));
  const serve = await section<ServeTiming[]>('Serving the page', () =>
    serveTimings(serveBenchmark),
  );
  const keys = await section(`Keystroke to result (${keystrokes} keystrokes)`, async () =>
    keystrokeFigures(await measureKeystrokes(keystrokes)),
  );

  const figures: Figures = {};
  if (starts.value) {
    const { calculator, baseline } = starts.value;
    figures.firstFrameMs = {
      calculator: calculator.firstFrameMs.median,
      baseline: baseline.firstFrameMs.median,
    };
    figures.memoryMiB = {
      calculator: calculator.memoryMiB.median,
      baseline: baseline.memoryMiB.median,
    };
    figures.idleTicks = calculator.idleTicks.median;
  }
  figures.strippedBytes = executable.value;
  figures.scriptAndStylesheetBrotliBytes = page.value?.scriptAndStylesheet.brotli;
  figures.keystrokeToTextMs = keys.value?.keyToTextMs.median;
  const goals = checkGoals(figures);

  const results = {
    measuredAt: new Date().toISOString(),
    commit: commit(),
    readingTimesMs: READING_TIMES,
    clockTickMs: tickMs,
    starts,
    executable,
    page,
    serve,
    keystroke: keys,
    goals,
  };
  mkdirSync(benchBuild, { recursive: true });
  writeFileSync(resultsFile, `${JSON.stringify(results, null, 2)}\n`);

  process.stdout.write('\nFigures (medians)\n');
  if (starts.value) {
    const { calculator, baseline } = starts.value;
    line(
      'start to first frame: calculator / baseline',
      `${fixed(calculator.firstFrameMs.median, 0)} ms / ${fixed(baseline.firstFrameMs.median, 0)} ms` +
        ` (${fixed(calculator.firstFrameMs.median / baseline.firstFrameMs.median, 2)} ×)`,
    );
    line(
      'memory (PSS, whole tree): calculator / baseline',
      `${fixed(calculator.memoryMiB.median)} MiB / ${fixed(baseline.memoryMiB.median)} MiB`,
    );
    line(
      'private memory (whole tree): calculator / baseline',
      `${fixed(calculator.privateMemoryMiB.median)} MiB / ${fixed(baseline.privateMemoryMiB.median)} MiB`,
    );
    for (const [name, mine] of Object.entries(calculator.byProcess)) {
      const theirs = baseline.byProcess[name];
      const describe = (use?: {
        memoryMiB: number;
        privateMemoryMiB: number;
        idleTicks: number;
      }) =>
        use
          ? `${fixed(use.memoryMiB)} (${fixed(use.privateMemoryMiB)} private) MiB ${use.idleTicks} ticks`
          : '-';
      line(`  ${name}`, `${describe(mine)} / ${describe(theirs)}`);
    }
    line(
      `idle CPU ${(READING_TIMES.idleTo - READING_TIMES.idleFrom) / 1000} s: calculator / baseline`,
      `${calculator.idleTicks.median} ticks (max ${calculator.idleTicks.max}) / ` +
        `${baseline.idleTicks.median} ticks (max ${baseline.idleTicks.max}), 1 tick = ${tickMs} ms`,
    );
  }
  if (executable.value !== undefined) line('stripped executable', `${executable.value} bytes`);
  if (page.value) {
    const { total, scriptAndStylesheet } = page.value;
    line(
      'page script + stylesheet: raw / Brotli',
      `${scriptAndStylesheet.raw} / ${scriptAndStylesheet.brotli} bytes`,
    );
    line('all page files: raw / Brotli', `${total.raw} / ${total.brotli} bytes`);
  }
  for (const timing of serve.value ?? []) line(timing.name, `${fixed(timing.microseconds)} µs`);
  if (keys.value) {
    const { keyToTextMs, keyToFrameMs } = keys.value;
    line(
      'keystroke to result text',
      `${fixed(keyToTextMs.median, 2)} ms (max ${fixed(keyToTextMs.max, 2)})`,
    );
    line(
      'keystroke to the frame that draws it',
      `${fixed(keyToFrameMs.median, 2)} ms (max ${fixed(keyToFrameMs.max, 2)})`,
    );
  }
  process.stdout.write('\nGoals\n');
  for (const goal of goals) line(`${goal.met ? 'met ' : 'MISS'} ${goal.goal}`, goal.value);
  process.stdout.write(`\nwritten to ${resultsFile}\n`);

  const failed = [starts, executable, page, serve, keys].some((part) => part.error !== undefined);
  process.exitCode = failed ? 1 : 0;
}

await main();
