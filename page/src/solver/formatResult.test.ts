import { describe, expect, it } from 'vitest';
import { formatResult } from './formatResult';

describe('formatResult', () => {
  it.each([
    // Whole numbers: shortest form, exponent form only from 10^21.
    [6, '6'],
    [-7, '-7'],
    [0, '0'],
    [-0, '0'],
    [33333333333333330000, '33333333333333330000'],
    [1e21, '1e+21'],
    [1.5e21, '1.5e+21'],
    [-1e21, '-1e+21'],
    // Fractions: four decimals at most, trailing zeros dropped.
    [1 / 3, '0.3333'],
    [2 / 3, '0.6667'],
    [0.125, '0.125'],
    [6.000000000000001, '6'],
    [-7.5, '-7.5'],
    [100000 / 7, '14285.7143'],
    [1e15 / 3, '333333333333333.3'],
    [140 / 46.6667, '3'],
    // Exact ties go away from zero.
    [1.03125, '1.0313'],
    [-1.03125, '-1.0313'],
    [0.00005, '0.0001'],
    // 0.00015 lies just below the tie as a double, so it rounds down.
    [0.00015, '0.0001'],
    // Scaling these by 10^4 in doubles lands exactly on a tie, but each double lies just
    // below it, so the exact value rounds down.
    [1.00555, '1.0055'],
    [2.00005, '2'],
    [8.00015, '8.0001'],
    // Just above the tie.
    [1.23455, '1.2346'],
    // Rounds to -0.0000, which reads back as zero and loses its sign.
    [-0.00001, '0'],
    [-0.0001 / 3, '0'],
    // Subnormal values, the smallest of all among them, round to zero whatever their sign.
    [Number.MIN_VALUE, '0'],
    [-Number.MIN_VALUE, '0'],
    [2 ** -1022 - Number.MIN_VALUE, '0'],
    [-(2 ** -1030), '0'],
    // From 2^53 on every double is whole: no rounding, written out in full below 10^21.
    [2 ** 53, '9007199254740992'],
    [2 ** 53 + 2, '9007199254740994'],
    [-(2 ** 60), '-1152921504606847000'],
    [2 ** 70, '1.1805916207174113e+21'],
    [Number.MAX_VALUE, '1.7976931348623157e+308'],
    // The largest values below 2^53 with a fraction still round to four decimals.
    [2 ** 51 + 0.5, '2251799813685248.5'],
    [-(2 ** 50 + 0.25), '-1125899906842624.2'],
    [Infinity, 'Infinity'],
    [-Infinity, '-Infinity'],
    [NaN, 'NaN'],
  ])('formats %d as %j', (value, expected) => {
    expect(formatResult(value)).toBe(expected);
  });
});
