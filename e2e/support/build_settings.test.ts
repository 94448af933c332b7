import { execFile } from 'node:child_process';
import { resolve } from 'node:path';
import { promisify } from 'node:util';
import { describe, expect, it } from 'vitest';

const run = promisify(execFile);
const repository = resolve(import.meta.dirname, '../..');

/**
 * The environment of a make started by hand: a lane of make test passes its own variables
 * (PROGRAMS_BUILT among them, which builds nothing) on to every make below it through MAKEFLAGS.
 */
function ownEnvironment(): NodeJS.ProcessEnv {
  const { MAKEFLAGS, MFLAGS, MAKELEVEL, PROGRAMS_BUILT, ...rest } = process.env;
  return rest;
}

/** The settings that `make <target>` would configure build/program with, as make -n shows them. */
async function programSettings(target: string, env: NodeJS.ProcessEnv = ownEnvironment()) {
  const { stdout } = await run('make', ['-n', target], { cwd: repository, env });
  const found = [...stdout.matchAll(/settings='([^']*)';[\s\\]*if \[ ! -f build\/program\//g)];
  return [...new Set(found.map((match) => match[1]))];
}

// A change of the program tree's settings configures it again, and then its sources are
// compiled again: alternating make run and make test must keep them the same.
describe('the program tree settings', () => {
  it('are the same for every target that builds in it', async () => {
    const targets = ['run', 'automation', 'programs', 'test-unit', 'test-e2e', 'test-user'];
    const settings = await Promise.all(targets.map((target) => programSettings(target)));
    expect(settings.map((each) => each.length)).toEqual(targets.map(() => 1));
    expect(new Set(settings.flat()).size, JSON.stringify(settings)).toBe(1);
  });

  it.each([
    { where: 'GoogleTest is installed', libdir: undefined, tests: 'ON' },
    // As on a machine that has only what make run installs.
    { where: 'GoogleTest is missing', libdir: '/nonexistent', tests: 'OFF' },
  ])('build the unit tests where $where', async ({ libdir, tests }) => {
    const env = { ...ownEnvironment(), ...(libdir ? { PKG_CONFIG_LIBDIR: libdir } : {}) };
    const [run] = await programSettings('run', env);
    expect(run).toContain(`-DHOST_TESTS=${tests}`);
  });
});
