// The yardsticks are only like for like while the bare view (bench/baseline/baseline.c) runs the
// engine as the calculator does. Both read the calculator's view policy and script engine options
// from the same headers (host/runtime/include/runtime/backend/view_policy.h and
// engine_options.h). This builds the bare view (for GTK 3 and, where it is installed, for GTK 4)
// and a small probe of those headers, starts the bare view on a display of its own, and holds
// what its view and web context hold, and the environment its web process runs with, to what the
// headers decide. Most of the policy's values are WebKitGTK's defaults too, so one more start
// with every field of the policy turned around shows that each of the calculator's calls takes
// effect.

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { processTree } from './proc';

const repository = fileURLToPath(new URL('..', import.meta.url));
// An X server of each start's own, which takes a free display itself.
const onDisplay = join(repository, 'scripts/on-display');
const includes = [
  `-I${join(repository, 'host/runtime/include')}`,
  `-I${join(repository, 'host/runtime/gtk')}`,
];
const compile = ['-std=c11', '-Wall', '-Wextra', '-Wpedantic', '-Werror', ...includes];

/** What the headers decide, as the probe prints it. */
interface Decided {
  settings: Record<string, unknown>;
  engine_options: [string, string][];
}

/** For each cache model, the one `--inverted-policy` sets: neither it nor WebKit's default. */
const OTHER_CACHE_MODEL: Record<string, string> = {
  'document-viewer': 'document-browser',
  'document-browser': 'document-viewer',
  'web-browser': 'document-browser',
};

/** What the bare view shows with `--inverted-policy`: every field of `settings` turned around. */
function inverted(settings: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(
    Object.entries(settings).map(([name, value]) => [
      name,
      name === 'cache_model' ? OTHER_CACHE_MODEL[value as string] : !(value as boolean),
    ]),
  );
}

/** What one start of the bare view showed. */
interface Shown {
  /** Its view's settings and its web context's cache model, read back from WebKit. */
  settings: Record<string, unknown>;
  /** The environment its web process runs with. */
  webProcessEnvironment: Map<string, string>;
}

function environmentOf(pid: number): Map<string, string> {
  const entries = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').filter(Boolean);
  return new Map(
    entries.map((entry) => {
      const equals = entry.indexOf('=');
      return [entry.slice(0, equals), entry.slice(equals + 1)];
    }),
  );
}

const running = new Set<ChildProcess>();

/** Ends a start and everything it started (they share its process group). */
function end(child: ChildProcess) {
  if (child.exitCode === null && child.signalCode === null && child.pid !== undefined) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
}

/**
 * Starts the bare view with `--report` and `args` under its own X server, waits for the line it
 * prints once the page has drawn, reads its web process's environment while it stays, then lets
 * it end by closing its input.
 */
async function show(baseline: string, home: string, args: string[]): Promise<Shown> {
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
  };
  // Only what the bare view sets may reach its web process.
  for (const name of Object.keys(env)) {
    if (name.startsWith('JSC_')) delete env[name];
  }
  const child = spawn(onDisplay, ['--screen', '640x480x24', baseline, '--report', ...args], {
    env,
    stdio: ['pipe', 'pipe', 'pipe'],
    detached: true,
  });
  running.add(child);
  let output = '';
  child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<number | null>((done) => child.once('exit', done));
  try {
    const lines = createInterface({ input: child.stdout! });
    let settings: Record<string, unknown> | undefined;
    for await (const line of lines) {
      output += `${line}\n`;
      if (line.startsWith('settings ')) {
        settings = JSON.parse(line.slice('settings '.length)) as Record<string, unknown>;
        break;
      }
    }
    if (!settings) throw new Error(`the bare view ended without its settings:\n${output}`);
    const webProcess = processTree(child.pid!).find((entry) => entry.name === 'WebKitWebProces');
    if (!webProcess) throw new Error('the bare view has drawn its page without a web process');
    const webProcessEnvironment = environmentOf(webProcess.pid);
    child.stdin!.end();
    expect(await exited, output).toBe(0);
    return { settings, webProcessEnvironment };
  } finally {
    end(child);
    running.delete(child);
  }
}

/** The toolkits the bare view is built for, each with its web engine's packages and API generation. */
const TOOLKITS = [
  { toolkit: 'GTK 3', packages: ['gtk+-3.0', 'webkit2gtk-4.1'], generation: 0 },
  { toolkit: 'GTK 4', packages: ['gtk4', 'webkitgtk-6.0'], generation: 1 },
].map((entry) => ({ ...entry, installed: installed(entry.packages) }));

function installed(packages: string[]): boolean {
  try {
    execFileSync('pkg-config', ['--exists', ...packages]);
    return true;
  } catch {
    return false;
  }
}

describe.each(TOOLKITS)(
  "the bare view's engine on $toolkit",
  ({ packages, generation, installed }) => {
    if (!installed) {
      it.skip(`needs ${packages.join(' and ')}`, () => undefined);
      return;
    }
    const folder = mkdtempSync(join(tmpdir(), 'engine-settings-'));
    let decided: Decided;
    let calculator: Shown;
    let defaults: Shown;
    let turnedAround: Shown;

    beforeAll(async () => {
      const probe = join(folder, 'policy_probe');
      const baseline = join(folder, 'bench_baseline');
      execFileSync('cc', [
        ...compile,
        join(repository, 'bench/baseline/policy_probe.c'),
        '-o',
        probe,
      ]);
      const toolkit = execFileSync('pkg-config', ['--cflags', '--libs', ...packages], {
        encoding: 'utf8',
      })
        .trim()
        .split(/\s+/);
      execFileSync('cc', [
        ...compile,
        `-DRUNTIME_WEBKIT_API_2022=${generation}`,
        join(repository, 'bench/baseline/baseline.c'),
        ...toolkit,
        '-o',
        baseline,
      ]);
      decided = JSON.parse(execFileSync(probe, { encoding: 'utf8' })) as Decided;
      calculator = await show(baseline, folder, []);
      defaults = await show(baseline, folder, ['--engine-defaults']);
      turnedAround = await show(baseline, folder, ['--inverted-policy']);
    }, 300_000);

    afterAll(() => {
      for (const child of running) end(child);
      rmSync(folder, { recursive: true, force: true });
    });

    it("holds the calculator's view settings and cache model", () => {
      expect(decided.settings).toMatchObject({ gpu_drawing: false, page_cache: false });
      expect(calculator.settings).toEqual(decided.settings);
    });

    it("runs its web process with the calculator's script engine options", () => {
      expect(decided.engine_options).toContainEqual(['JSC_useJIT', 'false']);
      for (const [name, value] of decided.engine_options) {
        expect(calculator.webProcessEnvironment.get(name), name).toBe(value);
      }
    });

    // The same reading of a view that sets nothing finds WebKit's own defaults, so the two checks
    // above see what WebKit holds, not what the headers say.
    it("shows WebKit's defaults where nothing is set", () => {
      expect(defaults.settings).not.toEqual(decided.settings);
      expect(defaults.settings).toMatchObject({ page_cache: true, cache_model: 'web-browser' });
      for (const [name] of decided.engine_options) {
        expect(defaults.webProcessEnvironment.has(name), name).toBe(false);
      }
    });

    // A call left out of view_settings.h leaves WebKit's default, which for most fields is also the
    // calculator's value: only the opposite value shows that the call is made.
    it('holds every field of the policy when each is turned around', () => {
      const expected = inverted(decided.settings);
      expect(Object.keys(expected)).toHaveLength(8);
      for (const [name, value] of Object.entries(expected)) {
        expect(value, name).not.toBe(decided.settings[name]);
      }
      expect(expected.cache_model).not.toBe(defaults.settings.cache_model);
      expect(turnedAround.settings).toEqual(expected);
    });
  },
);
