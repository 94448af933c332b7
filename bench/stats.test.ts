import { describe, expect, it } from 'vitest';
import { alternatingOrder, median, roundRatios, summarize } from './stats';

describe('median', () => {
  it.each([
    [[5], 5],
    [[3, 1, 2], 2],
    [[40, 10, 30, 20], 25],
    [[1, 1, 1000], 1],
  ])('of %j is %d', (values, expected) => {
    expect(median(values)).toBe(expected);
  });

  it('leaves its input in order', () => {
    const values = [3, 1, 2];
    median(values);
    expect(values).toEqual([3, 1, 2]);
  });

  it('refuses an empty list', () => {
    expect(() => median([])).toThrow();
  });
});

describe('summarize', () => {
  it('gives the median, the extremes and the run count', () => {
    expect(summarize([900, 310, 300, 320])).toEqual({ median: 315, min: 300, max: 900, runs: 4 });
  });
});

describe('alternatingOrder', () => {
  it('swaps which program goes first in every round', () => {
    expect(alternatingOrder('a', 'b', 3)).toEqual(['a', 'b', 'b', 'a', 'a', 'b']);
  });
});

describe('roundRatios', () => {
  it('divides within each round and skips rounds with a failed run', () => {
    expect(
      roundRatios([
        { calculator: 1100, baseline: 1000 },
        { calculator: 2000 },
        { baseline: 900 },
        { calculator: 1800, baseline: 2000 },
      ]),
    ).toEqual([1.1, 0.9]);
  });
});
