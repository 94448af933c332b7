import { describe, expect, it } from 'vitest';
import { checkGoals, type Figures } from './goals';

describe('checkGoals', () => {
  it.each<[string, Figures, boolean]>([
    ['start exactly 1.10 × the baseline', { firstFrameRatio: 1.1 }, true],
    ['start just over 1.10 ×', { firstFrameRatio: 1.1025 }, false],
    ['memory exactly 8 MiB over', { memoryMiB: { calculator: 158, baseline: 150 } }, true],
    ['memory just over 8 MiB over', { memoryMiB: { calculator: 158.1, baseline: 150 } }, false],
    ['memory below the baseline', { memoryMiB: { calculator: 140, baseline: 150 } }, true],
    ['an executable of exactly 1 MiB', { strippedBytes: 1024 * 1024 }, true],
    ['an executable one byte over 1 MiB', { strippedBytes: 1024 * 1024 + 1 }, false],
    ['a page of exactly 25 KiB', { scriptAndStylesheetBrotliBytes: 25 * 1024 }, true],
    ['a page one byte over 25 KiB', { scriptAndStylesheetBrotliBytes: 25 * 1024 + 1 }, false],
    ['a keystroke in 16 ms', { keystrokeToTextMs: 16 }, true],
    ['a keystroke in 17 ms', { keystrokeToTextMs: 17 }, false],
    ['idle CPU equal to the bare view', { idleCpuMs: { calculator: 9, baseline: 9 } }, true],
    ['idle CPU 2 ms over the bare view', { idleCpuMs: { calculator: 11, baseline: 9 } }, true],
    ['idle CPU beyond that', { idleCpuMs: { calculator: 11.5, baseline: 9 } }, false],
    ["the host's share exactly 1.02 ×", { hostShareRatio: 1.02 }, true],
    ["the host's share just over 1.02 ×", { hostShareRatio: 1.021 }, false],
  ])('judges %s', (_, figures, met) => {
    const checks = checkGoals(figures);
    expect(checks).toHaveLength(1);
    expect(checks[0]!.met).toBe(met);
  });

  it('states the ratio and the extra memory it judged', () => {
    const checks = checkGoals({
      firstFrameRatio: 330 / 300,
      memoryMiB: { calculator: 148.5, baseline: 150 },
    });
    expect(checks.map((check) => check.value)).toEqual(['1.10 ×', '-1.5 MiB']);
  });

  it('leaves out a goal whose figure could not be measured', () => {
    expect(checkGoals({})).toEqual([]);
  });
});
