import { readFileSync, existsSync } from 'node:fs';
import { By, type WebDriver } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { openerLaunches, waitFor, type AppSession } from '../support/harness';
import { clickWhenReady, settledLaunches } from '../support/host_helpers';
import { webProcessesBelow } from '../support/process_tree';
import { sessionStarter } from '../support/sessions';

const startApp = sessionStarter();

/** The ids of the session's web processes. */
function webProcesses(app: AppSession): number[] {
  return webProcessesBelow(app.pid).map(({ pid }) => pid);
}

// Pages the kernel itself maps into every process.
const KERNEL_PAGES = new Set(['[vdso]', '[vsyscall]', '[vvar]', '[uprobes]']);

/**
 * The executable mappings of a process that no file on disk backs, as the kernel lists them:
 * memory that was written while the process ran and is then run, as a JIT's code is.
 */
function writtenExecutableMappings(maps: string): string[] {
  return maps
    .split('\n')
    .filter(Boolean)
    .filter((line) => {
      const [, permissions = '', , , inode = '', ...rest] = line.trim().split(/\s+/);
      const path = rest.join(' ');
      if (permissions[2] !== 'x') return false;
      if (path === '') return inode === '0';
      if (path.startsWith('/memfd:')) return true;
      return path.startsWith('[') && !KERNEL_PAGES.has(path);
    });
}

/** Keeps the page's script busy, as typing does, and long enough for a JIT to compile it. */
async function runThePage(driver: WebDriver): Promise<void> {
  const inputs = await driver.findElements(By.css('input'));
  expect(inputs).toHaveLength(4);
  await inputs[0]!.sendKeys('2');
  await inputs[1]!.sendKeys('4');
  await inputs[2]!.sendKeys('3');
  await waitFor('the result', async () =>
    (await driver.executeScript("return document.querySelectorAll('input')[3].value")) === '6'
      ? true
      : undefined,
  );
  const sum = await driver.executeScript(
    'let sum = 0; for (let i = 0; i < 3e6; i += 1) sum = (sum + i * 7) % 1000003; return sum;',
  );
  expect(typeof sum).toBe('number');
}

describe('the script engine of the web process', () => {
  it('maps no executable memory that the process wrote itself: it has no JIT', async () => {
    const app = await startApp();
    await runThePage(app.driver);
    const processes = webProcesses(app);
    expect(processes).toHaveLength(1);
    const maps = readFileSync(`/proc/${processes[0]}/maps`, 'utf8');
    // The process's own code is listed, so the list was read whole and not left empty.
    expect(maps).toMatch(/ r-xp .*WebKitWebProcess/);
    expect(writtenExecutableMappings(maps)).toEqual([]);
  });

  // The same reading, when the user asks the engine for its JIT: the check sees a JIT's memory.
  it('finds such memory once the user asks for the JIT, whose choice stands', async () => {
    const app = await startApp({ env: { JSC_useJIT: 'true' } });
    await runThePage(app.driver);
    const processes = webProcesses(app);
    expect(processes).toHaveLength(1);
    const maps = readFileSync(`/proc/${processes[0]}/maps`, 'utf8');
    expect(writtenExecutableMappings(maps)).not.toEqual([]);
  });

  it.each([
    ['none of them', {}, []],
    ['the one the user set, as the user set it', { JSC_useJIT: 'true' }, ['JSC_useJIT']],
  ])(
    'reaches no program the calculator opens: %s',
    async (_, env: Record<string, string>, engineNames: string[]) => {
      const app = await startApp({ env: { ...env, TAVRO_USER_MARK: 'present' } });
      await clickWhenReady(app.driver, By.css('footer a'));
      await waitFor('the launch', () => (openerLaunches(app).length > 0 ? true : undefined));
      expect(await settledLaunches(app)).toHaveLength(1);
      const record = `${app.openerLog}.environment`;
      expect(existsSync(record)).toBe(true);
      const names = readFileSync(record, 'utf8')
        .split('\n')
        .filter(Boolean)
        .map((line) => JSON.parse(line) as string[]);
      expect(names).toHaveLength(1);
      // The user's environment arrives, without the engine options the program set.
      expect(names[0]).toContain('TAVRO_USER_MARK');
      expect(names[0]!.filter((name) => name.startsWith('JSC_'))).toEqual(engineNames);
    },
  );
});

describe('writtenExecutableMappings', () => {
  it('keeps only executable memory that no file backs', () => {
    const maps = [
      '55d0c0a00000-55d0c0a01000 r-xp 00001000 fe:01 1234   /usr/libexec/WebKitWebProcess',
      '7f00aa000000-7f00ea000000 rwxp 00000000 00:00 0 ',
      '7f00ea000000-7f00ea100000 rw-p 00000000 00:00 0 ',
      '7f00eb000000-7f00eb001000 r-xp 00000000 00:01 77     /memfd:jit (deleted)',
      '7f00ec000000-7f00ec001000 r-xp 00000000 00:00 0      [anon:jit]',
      '7ffd1e9f0000-7ffd1e9f2000 r-xp 00000000 00:00 0      [vdso]',
      'ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0  [vsyscall]',
      '7ffd1e900000-7ffd1e921000 rw-p 00000000 00:00 0      [stack]',
    ].join('\n');
    expect(writtenExecutableMappings(maps)).toEqual([
      '7f00aa000000-7f00ea000000 rwxp 00000000 00:00 0 ',
      '7f00eb000000-7f00eb001000 r-xp 00000000 00:01 77     /memfd:jit (deleted)',
      '7f00ec000000-7f00ec001000 r-xp 00000000 00:00 0      [anon:jit]',
    ]);
  });
});
