// The yardsticks are only like for like while the bare view (bench/baseline/baseline.c) sets the
// engine as the calculator does (host/runtime/gtk). The script engine's options come from one
// list that both read (engine_options.h); the web context's and the view's settings are written
// twice, in C and in C++, and held together here.

import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const repository = fileURLToPath(new URL('..', import.meta.url));
const hostFolder = join(repository, 'host/runtime/gtk');
const baselineSource = join(repository, 'bench/baseline/baseline.c');

/** The text of a source without its comments. */
function code(source: string): string {
  return source.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\/\/.*$/gm, '');
}

/** The calculator's sources that make its web context and view. */
function hostCode(): string {
  return readdirSync(hostFolder, { recursive: true, encoding: 'utf8' })
    .filter((file) => file.endsWith('.cpp'))
    .map((file) => code(readFileSync(join(hostFolder, file), 'utf8')))
    .join('\n');
}

/** Every settings list a source gives WebKit, each as "property=value" entries, sorted. */
function viewSettings(source: string): string[][] {
  const lists: string[][] = [];
  for (const call of source.matchAll(/webkit_settings_new_with_settings\s*\(([\s\S]*?)\)\s*;/g)) {
    const items = call[1]!
      .split(',')
      .map((item) => item.trim())
      .filter(Boolean);
    const end = items.findIndex((item) => item === 'nullptr' || item === 'NULL');
    if (end < 0 || end % 2 !== 0) throw new Error(`not a settings list: ${call[0]}`);
    const pairs: string[] = [];
    for (let index = 0; index < end; index += 2) {
      const name = /^"([\w-]+)"$/.exec(items[index]!)?.[1];
      if (!name) throw new Error(`not a property name: ${items[index]}`);
      pairs.push(`${name}=${items[index + 1]}`);
    }
    lists.push(pairs.sort());
  }
  return lists;
}

/** The engine settings a source makes by call, as "function(value)", sorted: the cache model
 * and any memory-pressure setting. */
function engineCalls(source: string): string[] {
  const calls = source.matchAll(
    /\b(webkit_web_context_set_cache_model|webkit_memory_pressure_settings_set_\w+)\s*\([^,]+,\s*([^)]+)\)/g,
  );
  return [...calls].map((call) => `${call[1]}(${call[2]!.trim()})`).sort();
}

describe("the bare view's engine settings", () => {
  const host = hostCode();
  const baseline = code(readFileSync(baselineSource, 'utf8'));

  it("are the calculator's view settings", () => {
    const [calculator, ...others] = viewSettings(host);
    expect(others, 'the calculator makes its view settings in one place').toEqual([]);
    expect(calculator).toContain(
      'hardware-acceleration-policy=WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER',
    );
    expect(viewSettings(baseline)).toEqual([calculator]);
  });

  it("are the calculator's web context settings", () => {
    const calculator = engineCalls(host);
    expect(calculator).toContain(
      'webkit_web_context_set_cache_model(WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER)',
    );
    expect(engineCalls(baseline)).toEqual(calculator);
  });

  it("take the script engine's options from the calculator's own list", () => {
    expect(baseline).toMatch(/#include "engine_options\.h"/);
    expect(host).toMatch(/#include "engine_options\.h"/);
    expect(baseline).toMatch(/engine_options\[i\]/);
  });
});

describe('reading settings from a source', () => {
  it('reads a list whatever its layout, and refuses one it cannot read', () => {
    const source = `x = webkit_settings_new_with_settings(
        "enable-a", TRUE, //
        "enable-b",
        FALSE, nullptr);`;
    expect(viewSettings(code(source))).toEqual([['enable-a=TRUE', 'enable-b=FALSE']]);
    expect(() => viewSettings('webkit_settings_new_with_settings("a", TRUE);')).toThrow(
      'not a settings list',
    );
    expect(() => viewSettings('webkit_settings_new_with_settings(name, TRUE, NULL);')).toThrow(
      'not a property name',
    );
  });

  it('reads the cache model and memory-pressure settings with their values', () => {
    const source = `webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
      webkit_memory_pressure_settings_set_memory_limit(pressure, 64);`;
    expect(engineCalls(source)).toEqual([
      'webkit_memory_pressure_settings_set_memory_limit(64)',
      'webkit_web_context_set_cache_model(WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER)',
    ]);
  });
});
