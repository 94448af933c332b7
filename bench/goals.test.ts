import { describe, expect, it } from 'vitest';
import { checkGoals, type Figures } from './goals';

describe('checkGoals', () => {
  it.each<[string, Figures, boolean]>([
    ['start exactly 1.10 × the baseline', { firstFrameRatio: 1.1 }, true],
    ['start just over 1.10 ×', { firstFrameRatio: 1.1025 }, false],
    ['an executable of exactly 1 MiB', { strippedBytes: 1024 * 1024 }, true],
    ['an executable one byte over 1 MiB', { strippedBytes: 1024 * 1024 + 1 }, false],
    ['a page of exactly 25 KiB', { scriptAndStylesheetBrotliBytes: 25 * 1024 }, true],
    ['a page one byte over 25 KiB', { scriptAndStylesheetBrotliBytes: 25 * 1024 + 1 }, false],
    ['a 99th percentile keystroke of 16 ms', { keystrokeToFrameP99Ms: 16 }, true],
    ['a 99th percentile keystroke just over 16 ms', { keystrokeToFrameP99Ms: 16.1 }, false],
    ['idle CPU equal to the bare view', { idleCpuMs: { calculator: 9, baseline: 9 } }, true],
    ['idle CPU below the bare view', { idleCpuMs: { calculator: 8, baseline: 9 } }, true],
    ['idle CPU just over the bare view', { idleCpuMs: { calculator: 9.1, baseline: 9 } }, false],
    ["the host's share exactly 1.02 ×", { hostShareRatio: 1.02 }, true],
    ["the host's share just over 1.02 ×", { hostShareRatio: 1.021 }, false],
  ])('judges %s', (_, figures, met) => {
    const checks = checkGoals(figures);
    expect(checks).toHaveLength(1);
    expect(checks[0]!.met).toBe(met);
  });

  // [case, memory, host's share met, whole program met]
  it.each<
    [string, { calculator: number; pageView: number; jitBaseline: number }, boolean, boolean]
  >([
    [
      'both exactly at their bounds',
      { calculator: 200, pageView: 199, jitBaseline: 185 },
      true,
      true,
    ],
    [
      'the host just over 1 MiB',
      { calculator: 200, pageView: 198.9, jitBaseline: 190 },
      false,
      true,
    ],
    [
      'the whole just over 15 MiB',
      { calculator: 200, pageView: 200, jitBaseline: 184.9 },
      true,
      false,
    ],
    ['below both yardsticks', { calculator: 180, pageView: 181, jitBaseline: 190 }, true, true],
  ])('judges memory with %s', (_, memoryMiB, hostMet, wholeMet) => {
    expect(checkGoals({ memoryMiB }).map((check) => check.met)).toEqual([hostMet, wholeMet]);
  });

  // [case, GTK 4 figures, host's share met, first frame met, memory met]
  it.each<[string, NonNullable<Figures['gtk4']>, boolean[]]>([
    [
      'every figure exactly at its bound',
      { hostShareRatio: 1.02, firstFrameOverGtk3: 1.02, memoryOverGtk3MiB: 2 },
      [true, true, true],
    ],
    [
      'a first frame just later than 1.02 × the GTK 3 program',
      { hostShareRatio: 1, firstFrameOverGtk3: 1.021, memoryOverGtk3MiB: 0 },
      [true, false, true],
    ],
    [
      'memory just over 2 MiB more than the GTK 3 program',
      { hostShareRatio: 1, firstFrameOverGtk3: 0.98, memoryOverGtk3MiB: 2.1 },
      [true, true, false],
    ],
    [
      "the host's share just over 1.02 ×",
      { hostShareRatio: 1.021, firstFrameOverGtk3: 1, memoryOverGtk3MiB: -3 },
      [false, true, true],
    ],
  ])('judges the GTK 4 program with %s', (_, gtk4, met) => {
    expect(checkGoals({ gtk4 }).map((check) => check.met)).toEqual(met);
  });

  it('states the ratio and the extra memory it judged', () => {
    const checks = checkGoals({
      firstFrameRatio: 330 / 300,
      memoryMiB: { calculator: 198.5, pageView: 200, jitBaseline: 190 },
    });
    expect(checks.map((check) => check.value)).toEqual(['1.10 ×', '-1.5 MiB', '+8.5 MiB']);
  });

  it('leaves out a goal whose figure could not be measured', () => {
    expect(checkGoals({})).toEqual([]);
  });
});
