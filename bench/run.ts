// `make bench`: the calculator's bench build against bare web view windows, under one X server.
// Prints the figures and writes them to build/bench/results.json.
//
// Three yardsticks, each the same bare GTK window and web view with the calculator's web context
// and view settings (bench/baseline): an empty page; the calculator's own built page; and a
// plain page of the same texts and four inputs without stylesheet or script. The calculator over
// the first is the goal; the calculator over the second is what the host adds; the second over
// the first is what the page costs.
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
import { rotatingOrder, roundRatios, summarize, type Round, type Summary } from './stats';

const repository = fileURLToPath(new URL('..', import.meta.url));
const benchBuild = join(repository, 'build/bench');
const calculatorBinary = join(benchBuild, 'tavroOVAMI');
const baselineBinary = join(benchBuild, 'bench_baseline');
// The bench build's page (with its ready signal), which the bench executable carries packed.
const benchPageFolder = join(benchBuild, 'dist');
const PROGRAMS = ['calculator', 'baseline', 'pageView', 'plainPage'] as const;
type Program = (typeof PROGRAMS)[number];
const DESCRIPTIONS: Record<Program, string> = {
  calculator: 'the calculator',
  baseline: 'bare view, empty page',
  pageView: "bare view, the calculator's page",
  plainPage: 'bare view, plain page',
};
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

/** Two programs compared round by round: the first's figure over the second's. */
const PAIRS: { over: Program; under: Program; what: string }[] = [
  { over: 'calculator', under: 'baseline', what: 'calculator / empty page' },
  {
    over: 'calculator',
    under: 'pageView',
    what: "calculator / bare view with its page (host's share)",
  },
  {
    over: 'pageView',
    under: 'baseline',
    what: "bare view with the page / empty page (page's share)",
  },
  { over: 'plainPage', under: 'baseline', what: 'plain page / empty page' },
];

interface PairRatios {
  over: Program;
  under: Program;
  what: string;
  firstFrame: Summary;
  firstFrameCpu: Summary;
}

interface Starts {
  programs: Record<Program, ProgramRuns>;
  /** Start to first frame and CPU time to it, per round, for each pair of PAIRS. */
  ratios: PairRatios[];
  /** Whether the calculator ran its web process in WebKit's sandbox, and the yardsticks with it. */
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
  for (const program of PROGRAMS) {
    for (const folder of Object.values(folders(program))) mkdirSync(folder, { recursive: true });
  }
  const environment = (program: Program): NodeJS.ProcessEnv => ({
    ...process.env,
    ...folders(program),
  });
  const runs = Object.fromEntries(PROGRAMS.map((program) => [program, [] as StartRun[]]));
  const failures = Object.fromEntries(PROGRAMS.map((program) => [program, [] as string[]]));
  const firstFrames: Round[] = Array.from({ length: roundCount }, () => ({}));
  const firstFrameCpu: Round[] = Array.from({ length: roundCount }, () => ({}));
  let sandboxed = false;
  try {
    // The calculator asks for WebKit's sandbox where it is installed, which costs a bubblewrap
    // launch per web process; the yardsticks then do the same, as they draw without GPU like it.
    const warmUp = await startOnce([calculatorBinary], environment('calculator'), READING_TIMES);
    sandboxed = warmUp.processNames.includes('bwrap');
    const bare = (...page: string[]) =>
      sandboxed ? [baselineBinary, '--sandbox', ...page] : [baselineBinary, ...page];
    const commands: Record<Program, string[]> = {
      calculator: [calculatorBinary],
      baseline: bare(),
      pageView: bare('--page-folder', benchPageFolder),
      plainPage: bare('--plain'),
    };
    for (const program of PROGRAMS.slice(1)) {
      await startOnce(commands[program], environment(program), READING_TIMES);
    }
    const order = rotatingOrder(PROGRAMS, roundCount);
    for (const [index, program] of order.entries()) {
      const round = Math.floor(index / PROGRAMS.length);
      try {
        const run = await startOnce(commands[program], environment(program), READING_TIMES);
        runs[program]!.push(run);
        firstFrames[round]![program] = run.firstFrameMs;
        firstFrameCpu[round]![program] = run.firstFrameCpuMs;
        process.stdout.write(
          `  ${String(index + 1).padStart(2)}/${order.length} ${program.padEnd(10)} ` +
            `${run.firstFrameMs.toFixed(0).padStart(5)} ms (CPU ${run.firstFrameCpuMs.toFixed(0)} ms) ` +
            `${(run.memory.pssKiB / MIB).toFixed(1).padStart(6)} MiB ` +
            `idle ${run.idleCpuMs.toFixed(1)} ms (${run.idleTicks} ticks)\n`,
        );
      } catch (error) {
        failures[program]!.push(String(error));
        process.stdout.write(`  ${index + 1}/${order.length} ${program} failed: ${error}\n`);
      }
    }
  } finally {
    rmSync(dataRoot, { recursive: true, force: true });
  }
  const ratio = (rounds: Round[], over: Program, under: Program) => {
    const values = roundRatios(rounds, over, under);
    if (values.length === 0) throw new Error(`no round where both ${over} and ${under} ran`);
    return summarize(values);
  };
  return {
    programs: Object.fromEntries(
      PROGRAMS.map((program) => [program, summarizeRuns(runs[program]!, failures[program]!)]),
    ) as Record<Program, ProgramRuns>,
    ratios: PAIRS.map((pair) => ({
      ...pair,
      firstFrame: ratio(firstFrames, pair.over, pair.under),
      firstFrameCpu: ratio(firstFrameCpu, pair.over, pair.under),
    })),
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
  for (const binary of [calculatorBinary, baselineBinary, serveBenchmark]) {
    if (!existsSync(binary)) throw new Error(`missing ${binary}: run make bench`);
  }
  const tickMs = clockTickMs();

  const starts = await section(`Start-up, memory and idle CPU (${rounds} rounds)`, () =>
    measureStarts(rounds),
  );
  // The bench build is the release build plus the ready handler, a few hundred bytes.
  const executable = await section('Executable', () => strippedSize(calculatorBinary));
  const page = await section('Page files', () => pageSizes(pageFiles(pageFolder)));
  const serve = await section<ServeTiming[]>('Serving the page', () =>
    serveTimings(serveBenchmark),
  );
  const keys = await section(`Keystroke to result (${keystrokes} keystrokes)`, async () =>
    keystrokeFigures(await measureKeystrokes(keystrokes)),
  );

  const figures: Figures = {};
  if (starts.value) {
    const { calculator, baseline } = starts.value.programs;
    const pair = (over: Program, under: Program) =>
      starts.value!.ratios.find((ratio) => ratio.over === over && ratio.under === under)!;
    figures.firstFrameRatio = pair('calculator', 'baseline').firstFrame.median;
    figures.hostShareRatio = pair('calculator', 'pageView').firstFrame.median;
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
    const { programs, ratios, sandboxed } = starts.value;
    line('web processes of all four', sandboxed ? "in WebKit's sandbox" : 'without a sandbox');
    const idleSeconds = (READING_TIMES.idleTo - READING_TIMES.idleFrom) / 1000;
    process.stdout.write(
      `  ${''.padEnd(34)} first frame (CPU)    PSS (private dirty)   idle CPU over ${idleSeconds} s\n`,
    );
    for (const program of PROGRAMS) {
      const runs = programs[program];
      process.stdout.write(
        `  ${DESCRIPTIONS[program].padEnd(34)} ` +
          `${fixed(runs.firstFrameMs.median, 0).padStart(5)} ms (${fixed(runs.firstFrameCpuMs.median, 0).padStart(4)} ms)  ` +
          `${fixed(runs.memoryMiB.median).padStart(6)} MiB (${fixed(runs.privateMemoryMiB.median)})    ` +
          `${fixed(runs.idleCpuMs.median)} ms (${runs.idleTicks.median} ticks)\n`,
      );
    }
    process.stdout.write('  per-round ratios (median, range): first frame; CPU to it\n');
    for (const ratio of ratios) {
      const range = (summary: Summary) =>
        `${fixed(summary.median, 2)} × (${fixed(summary.min, 2)} to ${fixed(summary.max, 2)})`;
      line(`  ${ratio.what}`, `${range(ratio.firstFrame)}; ${range(ratio.firstFrameCpu)}`);
    }
    const { calculator, baseline, pageView } = programs;
    process.stdout.write(
      '  memory by process, PSS (private dirty) MiB: calculator / page view / empty\n',
    );
    const describe = (use?: ProcessMemory) =>
      use ? `${fixed(use.memoryMiB)} (${fixed(use.privateMemoryMiB)})` : '-';
    for (const [name, mine] of Object.entries(calculator.byProcess)) {
      line(
        `    ${name}`,
        `${describe(mine)} / ${describe(pageView.byProcess[name])} / ${describe(baseline.byProcess[name])}`,
      );
    }
    line('  1 clock tick', `${tickMs} ms`);
    const threads = (runs: ProgramRuns) =>
      Object.entries(runs.idleThreadsMs)
        .slice(0, 4)
        .map(([thread, ms]) => `${thread} ${fixed(ms, 2)} ms`)
        .join(', ');
    line('  idle threads of the calculator', threads(calculator));
    line('  idle threads of the page view', threads(pageView));
    line('  idle threads of the empty page', threads(baseline));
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
