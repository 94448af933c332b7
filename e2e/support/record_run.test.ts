import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { waitFor } from './waiting';

const recordRun = resolve(import.meta.dirname, '../fixtures/record-run');

// Every driven program starts through record-run. A program that ignored Ctrl+C there would
// pass tests of what it does on SIGINT for the wrong reason, or hang them.
describe('a program started through record-run', () => {
  let folder = '';
  let group = 0;
  afterEach(() => {
    try {
      if (group) process.kill(-group, 'SIGKILL');
    } catch {
      // all of it has ended
    }
    group = 0;
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it.each([
    { signal: 'SIGINT', to: 'the program', status: 130 },
    { signal: 'SIGQUIT', to: 'the program', status: 131 },
    // Ctrl+C in a terminal: the signal reaches record-run as well, which must still record.
    { signal: 'SIGINT', to: 'the whole group', status: 130 },
  ] as const)(
    'ends on $signal sent to $to, with its id and status recorded',
    async (case_) => {
      folder = mkdtempSync(join(tmpdir(), 'tavro-record-run-'));
      const pidFile = join(folder, 'pid');
      const exitFile = join(folder, 'exit');
      const runner = spawn(recordRun, ['60'], {
        env: {
          ...process.env,
          APP_UNDER_TEST: 'sleep',
          APP_PID_FILE: pidFile,
          APP_EXIT_FILE: exitFile,
        },
        detached: true,
        stdio: 'ignore',
      });
      group = runner.pid!;
      const runnerEnded = new Promise<number | null>((done) => runner.once('exit', done));
      const pid = await waitFor('the program id', () => {
        const text = existsSync(pidFile) ? readFileSync(pidFile, 'utf8').trim() : '';
        return /^\d+$/.test(text) ? Number(text) : undefined;
      });
      // The id is the program's own, not that of a shell in between.
      await waitFor('the program to be sleep', () =>
        readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'sleep' ? true : undefined,
      );

      process.kill(case_.to === 'the program' ? pid : -group, case_.signal);
      const recorded = await waitFor(
        'the exit status',
        () =>
          existsSync(exitFile) && readFileSync(exitFile, 'utf8').endsWith('\n')
            ? readFileSync(exitFile, 'utf8').trim()
            : undefined,
        5_000,
      );
      expect(recorded).toBe(String(case_.status));
      expect(await runnerEnded).toBe(case_.status);
    },
    15_000,
  );
});
