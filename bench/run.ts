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
import { summarizeRuns, type ProcessMemory, type ProgramRuns } from './summary';
import { serveTimings, type ServeTiming } from './serve';
import { pageFiles, strippedSize, totals, isScriptOrStylesheet, type PageFile } from './sizes';
import { alternatingOrder, roundRatios, summarize, type RoundPair, type Summary } from './stats';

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
// The bench builds stay 7 s after their first frame (HOST_BENCH_LINGER_MS, BENCH_LINGER_MS).
const READING_TIMES: ReadingTimes = {
  memoryAt: 2000,
  idleFrom: 1500,
  idleTo: 6500,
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

interface Starts extends Record<Program, ProgramRuns> {
  /** Start to first frame, calculator over baseline, per round. */
  firstFrameRatio: Summary;
  /** Whether the calculator ran its web process in WebKit's sandbox, and the baseline with it. */
  sandboxed: boolean;
}

async function measureStarts(roundCount: number): Promise<Starts> {
  // Each program keeps its own data folder for the whole series, as a user's would be between
  // starts; the warm-up start creates it and fills the disk cache.
  const dataRoot = mkdtempSync(join(tmpdir(), 'tavro-bench-'));
  const folders = (program: Program) => ({
    XDG_DATA_HOME: join(dataRoot, program, 'data'),
    // Mesa keeps its compiled shaders here, as on a user's machine: the folder must exist.
    XDG_CACHE_HOME: join(dataRoot, program, 'cache'),
    XDG_CONFIG_HOME: join(dataRoot, program, 'config'),
  });
  for (const program of Object.keys(programs) as Program[]) {
    for (const folder of Object.values(folders(program))) mkdirSync(folder, { recursive: true });
  }
  const environment = (program: Program): NodeJS.ProcessEnv => ({
    ...process.env,
    ...folders(program),
  });
  const runs: Record<Program, StartRun[]> = { calculator: [], baseline: [] };
  const failures: Record<Program, string[]> = { calculator: [], baseline: [] };
  const firstFrames: RoundPair[] = Array.from({ length: roundCount }, () => ({}));
  let sandboxed = false;
  try {
    // The calculator asks for WebKit's sandbox where it is installed, which costs a bubblewrap
    // launch per web process; the baseline then does the same, as it draws without GPU like it.
    const warmUp = await startOnce([programs.calculator], environment('calculator'), READING_TIMES);
    sandboxed = warmUp.processNames.includes('bwrap');
    const commands: Record<Program, string[]> = {
      calculator: [programs.calculator],
      baseline: sandboxed ? [programs.baseline, '--sandbox'] : [programs.baseline],
    };
    await startOnce(commands.baseline, environment('baseline'), READING_TIMES);
    const order = alternatingOrder<Program>('baseline', 'calculator', roundCount);
    for (const [index, program] of order.entries()) {
      try {
        const run = await startOnce(commands[program], environment(program), READING_TIMES);
        runs[program].push(run);
        firstFrames[Math.floor(index / 2)]![program] = run.firstFrameMs;
        process.stdout.write(
          `  ${String(index + 1).padStart(2)}/${order.length} ${program.padEnd(10)} ` +
            `${run.firstFrameMs.toFixed(0).padStart(5)} ms ` +
            `${(run.memory.pssKiB / MIB).toFixed(1).padStart(6)} MiB ` +
            `idle ${run.idleCpuMs.toFixed(1)} ms (${run.idleTicks} ticks)\n`,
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
    firstFrameRatio: summarize(roundRatios(firstFrames)),
    sandboxed,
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
    figures.firstFrameRatio = starts.value.firstFrameRatio.median;
    figures.memoryMiB = {
      calculator: calculator.memoryMiB.median,
      baseline: baseline.memoryMiB.median,
    };
    figures.idleCpuMs = {
      calculator: calculator.idleCpuMs.median,
      baseline: baseline.idleCpuMs.median,
    };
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
    const sandbox = starts.value.sandboxed ? "in WebKit's sandbox" : 'without a sandbox';
    line('web processes of both programs', sandbox);
  }
  if (starts.value) {
    const { calculator, baseline, firstFrameRatio } = starts.value;
    line(
      'start to first frame: calculator / baseline',
      `${fixed(calculator.firstFrameMs.median, 0)} ms / ${fixed(baseline.firstFrameMs.median, 0)} ms`,
    );
    line(
      '  calculator over baseline, per round',
      `${fixed(firstFrameRatio.median, 2)} × ` +
        `(${fixed(firstFrameRatio.min, 2)} to ${fixed(firstFrameRatio.max, 2)})`,
    );
    line(
      'memory (PSS, whole tree): calculator / baseline',
      `${fixed(calculator.memoryMiB.median)} MiB / ${fixed(baseline.memoryMiB.median)} MiB`,
    );
    line(
      'private dirty memory: calculator / baseline',
      `${fixed(calculator.privateMemoryMiB.median)} MiB / ${fixed(baseline.privateMemoryMiB.median)} MiB`,
    );
    for (const [name, mine] of Object.entries(calculator.byProcess)) {
      const theirs = baseline.byProcess[name];
      const describe = (use?: ProcessMemory) =>
        use ? `${fixed(use.memoryMiB)} (${fixed(use.privateMemoryMiB)})` : '-';
      line(`  ${name}: PSS (private dirty) MiB`, `${describe(mine)} / ${describe(theirs)}`);
    }
    const idleSeconds = (READING_TIMES.idleTo - READING_TIMES.idleFrom) / 1000;
    line(
      `idle CPU over ${idleSeconds} s: calculator / baseline`,
      `${fixed(calculator.idleCpuMs.median)} ms (${calculator.idleTicks.median} ticks) / ` +
        `${fixed(baseline.idleCpuMs.median)} ms (${baseline.idleTicks.median} ticks), ` +
        `1 tick = ${tickMs} ms`,
    );
    const threads = (runs: ProgramRuns) =>
      Object.entries(runs.idleThreadsMs)
        .slice(0, 4)
        .map(([thread, ms]) => `${thread} ${fixed(ms, 2)} ms`)
        .join(', ');
    line('  woken threads of the calculator', threads(calculator));
    line('  woken threads of the baseline', threads(baseline));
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
