import { describe, expect, it } from 'vitest';
import { median, rotatingOrder, roundRatios, summarize } from './stats';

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

describe('rotatingOrder', () => {
  it('swaps which of two programs goes first in every round', () => {
    expect(rotatingOrder(['a', 'b'], 3)).toEqual(['a', 'b', 'b', 'a', 'a', 'b']);
  });

  it('puts each of several programs in every place once over as many rounds', () => {
    const order = rotatingOrder(['a', 'b', 'c'], 3);
    expect(order).toEqual(['a', 'b', 'c', 'b', 'c', 'a', 'c', 'a', 'b']);
  });
});

describe('roundRatios', () => {
  it('divides within each round and skips rounds where either run failed', () => {
    const rounds = [
      { calculator: 1100, baseline: 1000, plain: 1050 },
      { calculator: 2000, plain: 2100 },
      { baseline: 900 },
      { calculator: 1800, baseline: 2000 },
    ];
    expect(roundRatios(rounds, 'calculator', 'baseline')).toEqual([1.1, 0.9]);
    expect(roundRatios(rounds, 'plain', 'baseline')).toEqual([1.05]);
  });
});
