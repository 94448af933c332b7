import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { parseFirstFrame, startOnce, type ReadingTimes } from './launch';

const fakeProgram = fileURLToPath(new URL('./fixtures/fake-program', import.meta.url));
const times: ReadingTimes = { memoryAt: 100, idleFrom: 50, idleTo: 200, timeout: 20_000 };
const withFake = (settings: Record<string, string>) => ({ ...process.env, ...settings });

describe('parseFirstFrame', () => {
  it.each([
    ['first-frame 3153255769', 3153255769n],
    ['first-frame 3153255769\r', 3153255769n],
    ['first-frame', null],
    ['first-frame -12', null],
    ['frame 3153255769', null],
    ['(WebKitWebProcess) first-frame 12', null],
  ])('reads %j as %s', (line, expected) => {
    expect(parseFirstFrame(line)).toBe(expected);
  });
});

describe('startOnce', () => {
  it('reads the first frame in the clock it started by, and memory of the running program', async () => {
    const run = await startOnce([fakeProgram], withFake({ FAKE_LINGER_MS: '400' }), times);
    // Mixing clocks or units would put this far outside the run's own time limit.
    expect(run.firstFrameMs).toBeGreaterThan(0);
    expect(run.firstFrameMs).toBeLessThan(times.timeout);
    // The CPU the tree used up to that moment: starting the fixture's runtime takes some.
    expect(run.firstFrameCpuMs).toBeGreaterThan(0);
    expect(run.memory.byProcess.map((entry) => entry.name)).toEqual(['host']);
    // The fixture holds 8 MiB of its own.
    expect(run.memory.privateKiB).toBeGreaterThanOrEqual(8 * 1024);
    expect(run.memory.pssKiB).toBeGreaterThanOrEqual(run.memory.privateKiB);
    expect(run.processNames).toEqual(['host']);
    for (const thread of Object.keys(run.idleCpuByThread)) expect(thread).toMatch(/^host\//);
  });

  it('hands the program its arguments', async () => {
    // The fixture exits with the status its first argument adds, so a lost argument shows.
    await expect(
      startOnce([fakeProgram, '4'], withFake({ FAKE_LINGER_MS: '400' }), times),
    ).rejects.toThrow(/status 4/);
  });

  it.each([
    ['exits with another status', { FAKE_LINGER_MS: '400', FAKE_STATUS: '3' }, /status 3/],
    ['ends without a first frame', { FAKE_NO_FRAME: '1' }, /before its first frame/],
    ['ends before the readings are taken', { FAKE_LINGER_MS: '0' }, /before the readings/],
  ])('fails when the program %s', async (_, settings, message) => {
    await expect(startOnce([fakeProgram], withFake(settings), times)).rejects.toThrow(message);
  });

  it('gives up on a program that never draws, at the time limit', async () => {
    const hanging = { FAKE_NO_FRAME: '1', FAKE_LINGER_MS: '60000' };
    await expect(
      startOnce([fakeProgram], withFake(hanging), { ...times, timeout: 300 }),
    ).rejects.toThrow(/before its first frame/);
  });
});
