import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { processesWith } from './process_tree';
import { waitFor } from './waiting';

const repository = resolve(import.meta.dirname, '../..');

/** The processes of one run, known by an entry of the environment it was started with. */
const processesOfRun = (entry: string) =>
  processesWith(entry).filter(({ name }) => name === 'sleep');

/** The signals SIGINT (2) and SIGQUIT (3) among those a process ignores. */
function ignoresInterrupts(pid: number): boolean {
  const ignored = /^SigIgn:\s+([0-9a-f]+)$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return (BigInt(`0x${ignored?.[1] ?? '0'}`) & 0b110n) !== 0n;
}

// make test runs for many minutes, some of it as root: stopped, it must stop whole, at once.
describe('an interrupted make test', () => {
  let checkout = '';
  afterEach(() => {
    if (checkout) rmSync(checkout, { recursive: true, force: true });
  });

  it.each([
    { how: 'Ctrl+C, SIGINT to make and all in its group', signal: 'SIGINT', to: 'group' },
    { how: 'SIGTERM to make alone', signal: 'SIGTERM', to: 'make' },
  ] as const)(
    'ends every lane and all it started, at once, on $how',
    async ({ signal, to }) => {
      // A checkout of the lanes script and what it sources, with fixture lanes: the run writes its logs into it.
      checkout = mkdtempSync(join(tmpdir(), 'tavro-lanes-'));
      mkdirSync(join(checkout, 'scripts'));
      for (const script of ['lanes', 'processes.bash']) {
        copyFileSync(join(repository, 'scripts', script), join(checkout, 'scripts', script));
      }
      copyFileSync(join(repository, 'e2e/fixtures/lanes/Makefile'), join(checkout, 'Makefile'));
      const entry = `TAVRO_LANES_TEST=${Math.random()}`;
      const [name, value] = entry.split('=') as [string, string];
      const make = spawn('make', ['--no-print-directory', 'test'], {
        cwd: checkout,
        env: { ...process.env, [name]: value },
        detached: true,
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      let output = '';
      make.stdout!.on('data', (chunk) => (output += String(chunk)));
      make.stderr!.on('data', (chunk) => (output += String(chunk)));
      const ended = new Promise<void>((done) => make.once('exit', () => done()));
      try {
        // The lane beside the others, both lanes of the second step and the process of a session
        // of its own.
        const running = await waitFor('the second step to run', () => {
          const found = processesOfRun(entry);
          return output.includes('lane three: started') && found.length === 4 ? found : undefined;
        });
        expect(running.filter(({ pid }) => ignoresInterrupts(pid))).toEqual([]);

        const interrupted = Date.now();
        process.kill(to === 'group' ? -make.pid! : make.pid!, signal);
        await Promise.race([ended, new Promise((done) => setTimeout(done, 15_000))]);
        expect(make.exitCode ?? make.signalCode, 'make test has ended').not.toBeNull();
        expect(Date.now() - interrupted).toBeLessThan(10_000);
        expect(processesOfRun(entry)).toEqual([]);
        expect(output).toContain('lanes: interrupted; every lane has been ended');
      } finally {
        for (const { pid } of processesOfRun(entry)) process.kill(pid, 'SIGKILL');
        try {
          process.kill(-make.pid!, 'SIGKILL');
        } catch {
          // make test has ended
        }
      }
    },
    40_000,
  );
});
