import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterEach, describe, expect, it } from 'vitest';

const run = promisify(execFile);
const opener = resolve(import.meta.dirname, '../fixtures/recording-opener.cjs');

// What the end-to-end tests learn about launches is only as good as this record.
describe('the recording opener', () => {
  let folder = '';
  afterEach(() => {
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('records every launch as one line that reads back to the same arguments', async () => {
    folder = mkdtempSync(join(tmpdir(), 'tavro-opener-'));
    const log = join(folder, 'opener.log');
    const launches = [
      ['https://ab\ncd', 'https://a\tb'],
      ['https://example.org/a?b="c"&d=\\e', ''],
      ['mailto:\u00e9\u65e5', '\u0007\u001f'],
    ];
    for (const args of launches) {
      await run(opener, args, { env: { ...process.env, OPENER_LOG: log } });
    }
    const lines = readFileSync(log, 'utf8').split('\n');
    expect(lines.pop()).toBe('');
    expect(lines.map((line) => JSON.parse(line))).toEqual(launches);
  });

  it("records the names in each launch's environment, and only the names", async () => {
    folder = mkdtempSync(join(tmpdir(), 'tavro-opener-'));
    const log = join(folder, 'opener.log');
    const environments: Record<string, string>[] = [
      { JSC_useJIT: 'false', SECRET_TOKEN: 'not-to-be-recorded' },
      { WEBKIT_OPTION: '1' },
    ];
    for (const env of environments) {
      await run(opener, ['https://ab'], {
        env: { PATH: process.env.PATH, OPENER_LOG: log, ...env },
      });
    }
    const record = readFileSync(`${log}.environment`, 'utf8');
    expect(record).not.toContain('not-to-be-recorded');
    const lines = record.split('\n');
    expect(lines.pop()).toBe('');
    expect(lines.map((line) => JSON.parse(line))).toEqual([
      ['JSC_useJIT', 'OPENER_LOG', 'PATH', 'SECRET_TOKEN'],
      ['OPENER_LOG', 'PATH', 'WEBKIT_OPTION'],
    ]);
  });

  it('fails when no log is named, rather than pass for an opener that opened something', async () => {
    const env = { ...process.env };
    delete env.OPENER_LOG;
    await expect(run(opener, ['https://ab'], { env })).rejects.toMatchObject({
      code: 2,
      stderr: expect.stringContaining('OPENER_LOG is not set'),
    });
  });
});
