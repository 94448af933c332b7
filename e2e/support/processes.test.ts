import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { processExists, processIdIn } from './process_tree';

const run = promisify(execFile);
const repository = resolve(import.meta.dirname, '../..');
const eagerAwk = resolve(repository, 'e2e/fixtures/eager-awk');

// The install scripts look for the program and its web process below the process they started,
// under `set -euo pipefail`. An awk that stops reading at its first match must not end the
// script: that would stop it without a FAILED line.
describe('finding a process below another', () => {
  let tree: ReturnType<typeof spawn> | undefined;
  beforeAll(async () => {
    // One sleep to find, then many more processes that the search goes on to list.
    tree = spawn(
      'bash',
      ['-c', 'sleep 60 & for i in $(seq 30); do sleep 61 & done; echo started; wait'],
      { detached: true, stdio: ['ignore', 'pipe', 'ignore'] },
    );
    await new Promise((done) => tree!.stdout!.once('data', done));
  });
  afterAll(() => {
    if (tree?.pid) process.kill(-tree.pid, 'SIGKILL');
  });

  it.each([
    ['the first match', '^sleep$', /^\d+$/],
    ['nothing when none matches', '^no-such-program$', /^$/],
  ])('gives %s, and the script goes on', async (_, name, expected) => {
    const script = `set -euo pipefail
      source scripts/processes.bash
      found=$(first_descendant "$1" "$2")
      echo "found:$found"`;
    const { stdout } = await run('bash', ['-c', script, 'bash', String(tree!.pid), name], {
      cwd: repository,
      env: { ...process.env, PATH: `${eagerAwk}:${process.env.PATH}` },
    });
    const found = /^found:(.*)$/m.exec(stdout)?.[1];
    expect(found).toMatch(expected);
  });
});

// The launcher writes the program's id into a file as the program starts; a test may read it
// while it is still empty. An id read as 0 would make every signal meant for the program go to
// the tests' whole process group.
describe('the program id in its file', () => {
  let folder = '';
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'tavro-pid-file-'));
  });
  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  it.each([
    ['missing', undefined, null],
    ['empty while it is written', '', null],
    ['half written, no end of line yet', '12', null],
    ['written whole', '4321\n', 4321],
    ['process 0, the group', '0\n', null],
    ['not a number', 'abc\n', null],
    ['two lines', '12\n34\n', null],
  ])('is %s', (_case, text, pid) => {
    const file = join(folder, `pid-${Math.random()}`);
    if (text !== undefined) writeFileSync(file, text);
    expect(processIdIn(file)).toBe(pid);
  });

  it('names a process only with a positive id', () => {
    expect(processExists(process.pid)).toBe(true);
    for (const group of [0, -1, -process.pid, Number(''), Number.NaN]) {
      expect(processExists(group), String(group)).toBe(false);
    }
  });
});
