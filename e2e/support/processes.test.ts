import { execFile, spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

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
