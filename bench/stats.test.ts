import { describe, expect, it } from 'vitest';
import { median, percentile, rotatingOrder, roundRatios, summarize, summarizeTail } from './stats';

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

describe('percentile', () => {
  const hundred = Array.from({ length: 100 }, (_, index) => 100 - index);
  it.each([
    ['the 99th of 1 to 100: the second largest', hundred, 99, 99],
    ['the 100th: the largest', hundred, 100, 100],
    ['the 50th of 1 to 100', hundred, 50, 50],
    ['the 99th of fewer than 100: the largest', [3, 1, 2], 99, 3],
    ['the 99th of 101: the second largest', [...hundred, 101], 99, 100],
    ['one value', [7], 1, 7],
  ])('%s', (_, values, p, expected) => {
    expect(percentile(values, p)).toBe(expected);
  });

  it.each([
    [[], 50, 'no values'],
    [[1], 0, 'not a percentile'],
    [[1], 101, 'not a percentile'],
    [[1], Number.NaN, 'not a percentile'],
  ])('refuses %j at %d', (values, p, message) => {
    expect(() => percentile(values, p)).toThrow(message);
  });
});

describe('summarizeTail', () => {
  it('gives the median, the 99th percentile, the maximum and the count', () => {
    const values = [...Array.from({ length: 98 }, () => 2), 15, 40];
    expect(summarizeTail(values)).toEqual({ median: 2, p99: 15, max: 40, count: 100 });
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
