// `make bench`: the calculator's bench build against bare web view windows, under one X server.
// Prints the figures and writes them to build/program/bench/results.json.
//
// Three yardsticks, each the same bare GTK window and web view with the calculator's engine
// settings, its web context and view settings and its script engine's options (bench/baseline):
// an empty page; the calculator's own built page; and a plain page of the same texts and four
// inputs without stylesheet or script. The calculator over the first is the goal; the calculator
// over the second is what the host adds; the second over the first is what the page costs.
// Beside them, two bare views of the empty page with other engines: the calculator's settings
// with the script engine's JIT (the yardstick before the JIT went), and WebKitGTK's defaults
// (the engine a program that sets nothing gets). A second series shows where the page's share
// goes: the bare view with the page as built beside copies of it with one part taken away
// (bench/variants.ts).
//
//   vite-node bench/run.ts [-- --rounds N] [--breakdown-rounds N] [--keystrokes N]
//
// Where the GTK 4 program and its bare view are built, a third series sets the GTK 4 program
// beside the GTK 3 one and beside the bare GTK 4 view with the calculator's page (bench_baseline
// built for GTK 4), like for like.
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
import {
  rotatingOrder,
  roundRatios,
  summarize,
  summarizeTail,
  type Round,
  type Summary,
  type TailSummary,
} from './stats';
import { VARIANTS, writeVariant, type Variant } from './variants';

const repository = fileURLToPath(new URL('..', import.meta.url));
const benchBuild = join(repository, 'build/program/bench');
const calculatorBinary = join(benchBuild, 'tavroOVAMI');
const baselineBinary = join(benchBuild, 'bench_baseline');
// The bench build's page (with its ready signal), which the bench executable carries packed.
const benchPageFolder = join(benchBuild, 'dist');
const PROGRAMS = [
  'calculator',
  'baseline',
  'pageView',
  'plainPage',
  'jitBaseline',
  'engineDefaults',
] as const;
type Program = (typeof PROGRAMS)[number];
const DESCRIPTIONS: Record<Program, string> = {
  calculator: 'the calculator',
  baseline: 'bare view, empty page',
  pageView: "bare view, the calculator's page",
  plainPage: 'bare view, plain page',
  jitBaseline: 'bare view, empty page, with the JIT',
  engineDefaults: "bare view, empty page, WebKitGTK's defaults",
};
const serveBenchmark = join(benchBuild, 'serve_page/serve_page_bench');
// The GTK 4 program's bench build and its bare view, built where GTK 4 is installed.
const gtk4CalculatorBinary = join(repository, 'build/program/gtk4-bench/tavroOVAMI');
const gtk4BaselineBinary = join(benchBuild, 'bench_baseline_gtk4');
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
  { over: 'calculator', under: 'jitBaseline', what: 'calculator / empty page with the JIT' },
  {
    over: 'calculator',
    under: 'engineDefaults',
    what: "calculator / empty page, WebKitGTK's defaults",
  },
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

/** The environment of a program whose data folders lie in `dataRoot/name`, never the user's. */
function foldersOf(dataRoot: string, name: string): NodeJS.ProcessEnv {
  const folders = {
    XDG_DATA_HOME: join(dataRoot, name, 'data'),
    // Mesa keeps its compiled shaders here, as on a user's machine: the folder must exist.
    XDG_CACHE_HOME: join(dataRoot, name, 'cache'),
    XDG_CONFIG_HOME: join(dataRoot, name, 'config'),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  return { ...process.env, ...folders };
}

/** Starts of several programs in alternating rounds, each with data folders of its own. */
interface Series {
  runs: Record<string, ProgramRuns>;
  /** Start to first frame and CPU time to it, per round and program. */
  firstFrames: Round[];
  firstFrameCpu: Round[];
}

type Commands = Record<string, string[]>;

/**
 * Starts each program once to warm up (which creates its data folders, as a user's would be
 * between starts, and fills the disk cache), then `roundCount` rounds of all of them.
 */
async function runSeries(
  commands: Commands,
  roundCount: number,
  dataRoot: string,
): Promise<Series> {
  const names = Object.keys(commands);
  const environment = (name: string) => foldersOf(dataRoot, name);
  const runs = Object.fromEntries(names.map((name) => [name, [] as StartRun[]]));
  const failures = Object.fromEntries(names.map((name) => [name, [] as string[]]));
  const firstFrames: Round[] = Array.from({ length: roundCount }, () => ({}));
  const firstFrameCpu: Round[] = Array.from({ length: roundCount }, () => ({}));
  for (const name of names) await startOnce(commands[name]!, environment(name), READING_TIMES);
  const order = rotatingOrder(names, roundCount);
  for (const [index, name] of order.entries()) {
    const round = Math.floor(index / names.length);
    try {
      const run = await startOnce(commands[name]!, environment(name), READING_TIMES);
      runs[name]!.push(run);
      firstFrames[round]![name] = run.firstFrameMs;
      firstFrameCpu[round]![name] = run.firstFrameCpuMs;
      process.stdout.write(
        `  ${String(index + 1).padStart(2)}/${order.length} ${name.padEnd(17)} ` +
          `${run.firstFrameMs.toFixed(0).padStart(5)} ms (CPU ${run.firstFrameCpuMs.toFixed(0)} ms) ` +
          `${(run.memory.pssKiB / MIB).toFixed(1).padStart(6)} MiB ` +
          `idle ${run.idleCpuMs.toFixed(1)} ms (${run.idleTicks} ticks)\n`,
      );
    } catch (error) {
      failures[name]!.push(String(error));
      process.stdout.write(`  ${index + 1}/${order.length} ${name} failed: ${error}\n`);
    }
  }
  return {
    runs: Object.fromEntries(
      names.map((name) => [name, summarizeRuns(runs[name]!, failures[name]!)]),
    ),
    firstFrames,
    firstFrameCpu,
  };
}

function ratio(rounds: Round[], over: string, under: string): Summary {
  const values = roundRatios(rounds, over, under);
  if (values.length === 0) throw new Error(`no round where both ${over} and ${under} ran`);
  return summarize(values);
}

/**
 * The bare view's command for a page (none: the empty page), sandboxed like the calculator; with
 * the calculator's engine settings unless `engine` names others ("--jit", "--engine-defaults").
 */
function bareView(sandboxed: boolean, ...page: string[]): string[] {
  return sandboxed ? [baselineBinary, '--sandbox', ...page] : [baselineBinary, ...page];
}

async function measureStarts(roundCount: number): Promise<Starts> {
  const dataRoot = mkdtempSync(join(tmpdir(), 'tavro-bench-'));
  try {
    // The calculator asks for WebKit's sandbox where it is installed, which costs a bubblewrap
    // launch per web process; the yardsticks then do the same, as they draw without GPU like it.
    const probe = await startOnce([calculatorBinary], foldersOf(dataRoot, 'probe'), READING_TIMES);
    const sandboxed = probe.processNames.includes('bwrap');
    const commands: Record<Program, string[]> = {
      calculator: [calculatorBinary],
      baseline: bareView(sandboxed),
      pageView: bareView(sandboxed, '--page-folder', benchPageFolder),
      plainPage: bareView(sandboxed, '--plain'),
      jitBaseline: bareView(sandboxed, '--jit'),
      engineDefaults: bareView(sandboxed, '--engine-defaults'),
    };
    const series = await runSeries(commands, roundCount, dataRoot);
    return {
      programs: series.runs as Record<Program, ProgramRuns>,
      ratios: PAIRS.map((pair) => ({
        ...pair,
        firstFrame: ratio(series.firstFrames, pair.over, pair.under),
        firstFrameCpu: ratio(series.firstFrameCpu, pair.over, pair.under),
      })),
      sandboxed,
    };
  } finally {
    rmSync(dataRoot, { recursive: true, force: true });
  }
}

/** The GTK 4 program beside the GTK 3 one and beside the bare GTK 4 view with its page. */
interface Gtk4Figures {
  runs: { calculator: ProgramRuns; gtk4: ProgramRuns; gtk4PageView: ProgramRuns };
  /** Start to first frame over the bare GTK 4 view with the page, per round. */
  hostShare: Summary;
  /** Start to first frame over the GTK 3 program's, per round. */
  firstFrameOverGtk3: Summary;
  /** Median PSS minus the GTK 3 program's, in MiB. */
  memoryOverGtk3MiB: number;
}

async function measureGtk4(roundCount: number, sandboxed: boolean): Promise<Gtk4Figures> {
  const dataRoot = mkdtempSync(join(tmpdir(), 'tavro-bench-gtk4-'));
  try {
    const series = await runSeries(
      {
        calculator: [calculatorBinary],
        gtk4: [gtk4CalculatorBinary],
        gtk4PageView: [
          gtk4BaselineBinary,
          ...(sandboxed ? ['--sandbox'] : []),
          '--page-folder',
          benchPageFolder,
        ],
      },
      roundCount,
      dataRoot,
    );
    const { calculator, gtk4, gtk4PageView } = series.runs as Gtk4Figures['runs'];
    return {
      runs: { calculator, gtk4, gtk4PageView },
      hostShare: ratio(series.firstFrames, 'gtk4', 'gtk4PageView'),
      firstFrameOverGtk3: ratio(series.firstFrames, 'gtk4', 'calculator'),
      memoryOverGtk3MiB: gtk4.memoryMiB.median - calculator.memoryMiB.median,
    };
  } finally {
    rmSync(dataRoot, { recursive: true, force: true });
  }
}

/** What one change to the page does, against the bare view with the page as built. */
interface VariantFigures {
  description: string;
  runs: ProgramRuns;
  /** Start to first frame over the page's, per round. */
  firstFrame: Summary;
  /** Median PSS and private dirty memory minus the page's, in MiB. */
  memoryMiB: number;
  privateMemoryMiB: number;
  /** Median idle CPU minus the page's, in milliseconds. */
  idleCpuMs: number;
}

interface Breakdown {
  /** The family fontconfig gives for the page's font list here. */
  resolvedFamily: string;
  page: ProgramRuns;
  empty: ProgramRuns;
  /** The empty page's first frame over the page's, per round. */
  emptyFirstFrame: Summary;
  variants: Record<Variant, VariantFigures>;
}

function resolvedFamily(): string {
  // The first family of the page's list; fontconfig maps every missing one to the same font.
  return execFileSync('fc-match', ['-f', '%{family[0]}', 'Inter'], { encoding: 'utf8' }).trim();
}

/** The bare view with the page as built, with the page changed one part at a time, and empty. */
async function measureBreakdown(roundCount: number, sandboxed: boolean): Promise<Breakdown> {
  const dataRoot = mkdtempSync(join(tmpdir(), 'tavro-bench-'));
  try {
    const family = resolvedFamily();
    const commands: Commands = {
      page: bareView(sandboxed, '--page-folder', benchPageFolder),
      empty: bareView(sandboxed),
    };
    for (const variant of Object.keys(VARIANTS) as Variant[]) {
      const folder = join(dataRoot, 'pages', variant);
      writeVariant(benchPageFolder, folder, variant, family);
      commands[variant] = bareView(sandboxed, '--page-folder', folder);
    }
    const series = await runSeries(commands, roundCount, dataRoot);
    const page = series.runs.page!;
    const variants = Object.fromEntries(
      (Object.keys(VARIANTS) as Variant[]).map((variant) => {
        const runs = series.runs[variant]!;
        return [
          variant,
          {
            description: VARIANTS[variant],
            runs,
            firstFrame: ratio(series.firstFrames, variant, 'page'),
            memoryMiB: runs.memoryMiB.median - page.memoryMiB.median,
            privateMemoryMiB: runs.privateMemoryMiB.median - page.privateMemoryMiB.median,
            idleCpuMs: runs.idleCpuMs.median - page.idleCpuMs.median,
          },
        ];
      }),
    ) as Record<Variant, VariantFigures>;
    return {
      resolvedFamily: family,
      page,
      empty: series.runs.empty!,
      emptyFirstFrame: ratio(series.firstFrames, 'empty', 'page'),
      variants,
    };
  } finally {
    rmSync(dataRoot, { recursive: true, force: true });
  }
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
    keyToTextMs: summarizeTail(samples.map((sample) => sample.text - sample.key)),
    keyToFrameMs: summarizeTail(samples.map((sample) => sample.frame - sample.key)),
  };
}

const fixed = (value: number, digits = 1) => value.toFixed(digits);
const line = (label: string, value: string) =>
  process.stdout.write(`  ${label.padEnd(44)} ${value}\n`);

async function main(): Promise<void> {
  const rounds = option('rounds', 10);
  // The 99th percentile of fewer than 100 keys would be their maximum.
  const keystrokes = option('keystrokes', 100);
  const breakdownRounds = option('breakdown-rounds', 5);
  for (const binary of [calculatorBinary, baselineBinary, serveBenchmark]) {
    if (!existsSync(binary)) throw new Error(`missing ${binary}: run make bench`);
  }
  const tickMs = clockTickMs();

  const starts = await section(`Start-up, memory and idle CPU (${rounds} rounds)`, () =>
    measureStarts(rounds),
  );
  const breakdown = await section(
    `Where the page's cost goes: the bare view with changed pages (${breakdownRounds} rounds)`,
    () => measureBreakdown(breakdownRounds, starts.value?.sandboxed ?? false),
  );
  // The bench build is the release build plus the ready handler, a few hundred bytes.
  const gtk4Built = existsSync(gtk4CalculatorBinary) && existsSync(gtk4BaselineBinary);
  const gtk4 = gtk4Built
    ? await section(`The GTK 4 program beside the GTK 3 one (${rounds} rounds)`, () =>
        measureGtk4(rounds, starts.value?.sandboxed ?? false),
      )
    : undefined;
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
    const { calculator, baseline, pageView, jitBaseline } = starts.value.programs;
    const pair = (over: Program, under: Program) =>
      starts.value!.ratios.find((ratio) => ratio.over === over && ratio.under === under)!;
    figures.firstFrameRatio = pair('calculator', 'baseline').firstFrame.median;
    figures.hostShareRatio = pair('calculator', 'pageView').firstFrame.median;
    figures.memoryMiB = {
      calculator: calculator.memoryMiB.median,
      pageView: pageView.memoryMiB.median,
      jitBaseline: jitBaseline.memoryMiB.median,
    };
    figures.idleCpuMs = {
      calculator: calculator.idleCpuMs.median,
      baseline: baseline.idleCpuMs.median,
    };
  }
  if (gtk4?.value) {
    figures.gtk4 = {
      hostShareRatio: gtk4.value.hostShare.median,
      firstFrameOverGtk3: gtk4.value.firstFrameOverGtk3.median,
      memoryOverGtk3MiB: gtk4.value.memoryOverGtk3MiB,
    };
  }
  figures.strippedBytes = executable.value;
  figures.scriptAndStylesheetBrotliBytes = page.value?.scriptAndStylesheet.brotli;
  figures.keystrokeToFrameP99Ms = keys.value?.keyToFrameMs.p99;
  const goals = checkGoals(figures);

  const results = {
    measuredAt: new Date().toISOString(),
    commit: commit(),
    readingTimesMs: READING_TIMES,
    clockTickMs: tickMs,
    starts,
    breakdown,
    gtk4: gtk4 ?? 'not built',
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
    line('web processes of all of them', sandboxed ? "in WebKit's sandbox" : 'without a sandbox');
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
    const { calculator, baseline, pageView, jitBaseline, engineDefaults } = programs;
    process.stdout.write(
      '  memory by process, PSS (private dirty) MiB: calculator / page view / empty / ' +
        "empty with the JIT / empty with WebKitGTK's defaults\n",
    );
    const describe = (use?: ProcessMemory) =>
      use ? `${fixed(use.memoryMiB)} (${fixed(use.privateMemoryMiB)})` : '-';
    for (const [name, mine] of Object.entries(calculator.byProcess)) {
      const others = [pageView, baseline, jitBaseline, engineDefaults].map((runs) =>
        describe(runs.byProcess[name]),
      );
      line(`    ${name}`, [describe(mine), ...others].join(' / '));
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
    line('  idle threads, empty page with the JIT', threads(jitBaseline));
    line("  idle threads, WebKitGTK's defaults", threads(engineDefaults));
  }
  if (breakdown.value) {
    const { page, empty, emptyFirstFrame, variants, resolvedFamily } = breakdown.value;
    const signed = (value: number, unit: string) =>
      `${value >= 0 ? '+' : ''}${fixed(value)} ${unit}`;
    const change = (
      what: string,
      firstFrame: string,
      memory: number,
      privateMemory: number,
      idle: number,
    ) =>
      process.stdout.write(
        `  ${what}\n      first frame ${firstFrame}, PSS ${signed(memory, 'MiB')} ` +
          `(private dirty ${signed(privateMemory, 'MiB')}), idle CPU ${signed(idle, 'ms')}\n`,
      );
    process.stdout.write(
      `  the bare view with the page as built: ${fixed(page.memoryMiB.median)} MiB ` +
        `(${fixed(page.privateMemoryMiB.median)}), idle CPU ${fixed(page.idleCpuMs.median)} ms; ` +
        'beside it, per round:\n',
    );
    for (const figures of Object.values(variants)) {
      change(
        figures.description.replace('here', `here, ${resolvedFamily}`),
        `${fixed(figures.firstFrame.median, 2)} ×`,
        figures.memoryMiB,
        figures.privateMemoryMiB,
        figures.idleCpuMs,
      );
    }
    change(
      'the empty page',
      `${fixed(emptyFirstFrame.median, 2)} ×`,
      empty.memoryMiB.median - page.memoryMiB.median,
      empty.privateMemoryMiB.median - page.privateMemoryMiB.median,
      empty.idleCpuMs.median - page.idleCpuMs.median,
    );
  }
  if (gtk4?.value) {
    const { runs, hostShare, firstFrameOverGtk3, memoryOverGtk3MiB } = gtk4.value;
    const range = (summary: Summary) =>
      `${fixed(summary.median, 2)} × (${fixed(summary.min, 2)} to ${fixed(summary.max, 2)})`;
    const GTK4_DESCRIPTIONS = {
      calculator: 'the calculator, GTK 3',
      gtk4: 'the calculator, GTK 4',
      gtk4PageView: "bare GTK 4 view, the calculator's page",
    };
    for (const [program, description] of Object.entries(GTK4_DESCRIPTIONS)) {
      const programRuns = runs[program as keyof typeof runs];
      line(
        `  ${description}`,
        `${fixed(programRuns.firstFrameMs.median, 0)} ms, ${fixed(programRuns.memoryMiB.median)} MiB, ` +
          `idle CPU ${fixed(programRuns.idleCpuMs.median)} ms`,
      );
    }
    line("  GTK 4 calculator / bare GTK 4 view with its page (host's share)", range(hostShare));
    line('  GTK 4 calculator / GTK 3 calculator, first frame', range(firstFrameOverGtk3));
    line('  GTK 4 calculator - GTK 3 calculator, PSS', `${fixed(memoryOverGtk3MiB)} MiB`);
  } else if (!gtk4Built) {
    line('GTK 4 program', 'not built (GTK 4 and WebKitGTK 6.0 are not installed)');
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
    const { keystrokes: count, keyToTextMs, keyToFrameMs } = keys.value;
    const tail = (summary: TailSummary) =>
      `${fixed(summary.median, 2)} / ${fixed(summary.p99, 2)} / ${fixed(summary.max, 2)} ms`;
    line(`keystroke to result text (${count} keys)`, `median / 99th / max ${tail(keyToTextMs)}`);
    line('keystroke to the frame that draws it', `median / 99th / max ${tail(keyToFrameMs)}`);
  }
  process.stdout.write('\nGoals\n');
  for (const goal of goals) line(`${goal.met ? 'met ' : 'MISS'} ${goal.goal}`, goal.value);
  process.stdout.write(`\nwritten to ${resultsFile}\n`);

  const failed = [starts, breakdown, gtk4 ?? {}, executable, page, serve, keys].some(
    (part) => part.error !== undefined,
  );
  process.exitCode = failed ? 1 : 0;
}

await main();
