import { describe, expect, it } from 'vitest';
import { sanitizeInput } from './sanitizeInput';

describe('sanitizeInput', () => {
  it.each([
    ['3,', '3.'],
    ['1,5', '1.5'],
    ['1.2.', '1.2'],
    // Every comma, not only the first.
    ['1,2,3', '1.2'],
    ['1,2,3,4', '1.2.3'],
    ['1.2.3', '1.2'],
    // One cut per edit: a paste with three points keeps two of them.
    ['1.2.3.4', '1.2.3'],
    // A point typed into 12.5 cuts at the old point, which is now the last one.
    ['1.2.5', '1.2'],
    ['12..5', '12.'],
    ['1,234.56', '1.234'],
    ['1.234,56', '1.234'],
    ['1e5', '15'],
    ['+3', '3'],
    [' 7 ', '7'],
    ['\t7\n', '7'],
    ['abc', ''],
    ['', ''],
    ['5-3', '5-3'],
    ['--5', '--5'],
    ['1e+215', '1215'],
    ['Infinity', ''],
    ['-Infinity5', '-5'],
    // Only ASCII digits and the hyphen-minus survive.
    ['\u2212' + '5', '5'],
    ['\u0665\u0666', ''],
    ['\uff13', ''],
    ['.', '.'],
    ['..', '.'],
  ])('cleans %j to %j', (typed, cleaned) => {
    expect(sanitizeInput(typed)).toBe(cleaned);
  });
});
