import { describe, expect, it } from 'vitest';
import { isUsable, readNumber } from './readNumber';

describe('readNumber', () => {
  it.each([
    ['12', 12],
    ['-.5', -0.5],
    ['1.', 1],
    ['.5', 0.5],
    // Every decimal after a leading point counts, not only the first.
    ['.25', 0.25],
    ['-.125', -0.125],
    ['5-3', 5],
    ['1.2.3', 1.2],
    ['1e+21', 1e21],
    ['1.5e+21', 1.5e21],
    ['2E3', 2000],
    ['1e', 1],
    ['+3', 3],
    ['Infinity', Infinity],
    ['-Infinity', -Infinity],
    ['0.1', 0.1],
    ['-0', -0],
    ['1' + '0'.repeat(400), Infinity],
    // Decimal numerals round to the nearest double, ties to even.
    ['9007199254740993', 9007199254740992],
  ])('reads %j as %d', (text, expected) => {
    expect(readNumber(text)).toBe(expected);
  });

  it.each(['', '-', '.', '-.', '--2', 'NaN', ' 5', 'e5', 'abc'])(
    'finds no number in %j',
    (text) => {
      expect(readNumber(text)).toBeNull();
    },
  );
});

describe('isUsable', () => {
  it.each([
    ['4', true],
    ['-2', true],
    ['0.0001', true],
    ['Infinity', true],
    ['5-', true],
    ['', false],
    ['0', false],
    ['-0', false],
    ['0.000', false],
    ['-', false],
    ['NaN', false],
    ['--2', false],
  ])('%j is usable: %s', (text, expected) => {
    expect(isUsable(text)).toBe(expected);
  });
});
