import { describe, expect, it } from 'vitest';
import { EMPTY_FIELD_VALUES, type FieldKey, type FieldValues } from './fields';
import { chooseResultField } from './solve';
import { runSolve, settle } from '../../tests/solverHarness';

const fields = (a: string, b: string, c: string, d: string): FieldValues => ({ a, b, c, d });
const ones200 = '1' + '0'.repeat(200);
const ones400 = '1' + '0'.repeat(400);
// Typed texts of tiny values: 10^-10 and 10^-200.
const tenToMinus10 = '0.' + '0'.repeat(9) + '1';
const tenToMinus200 = '0.' + '0'.repeat(199) + '1';
const tenTo300 = '1' + '0'.repeat(300);

interface Row {
  values: [string, string, string, string];
  before: FieldKey | null;
  written: Partial<FieldValues>;
  after: FieldKey | null;
}

const rows: Row[] = [
  { values: ['2', '4', '3', ''], before: null, written: { d: '6' }, after: 'd' },
  { values: ['', '4', '3', '6'], before: null, written: { a: '2' }, after: 'a' },
  { values: ['2', '', '3', '6'], before: null, written: { b: '4' }, after: 'b' },
  { values: ['2', '4', '', '6'], before: null, written: { c: '3' }, after: 'c' },
  { values: ['3', '1', '1', ''], before: null, written: { d: '0.3333' }, after: 'd' },
  { values: ['3', '2', '1', ''], before: null, written: { d: '0.6667' }, after: 'd' },
  { values: ['8', '1', '1', ''], before: null, written: { d: '0.125' }, after: 'd' },
  { values: ['0.1', '0.2', '3', ''], before: null, written: { d: '6' }, after: 'd' },
  { values: ['-2', '5', '3', ''], before: null, written: { d: '-7.5' }, after: 'd' },
  { values: ['32', '1', '33', ''], before: null, written: { d: '1.0313' }, after: 'd' },
  { values: ['-32', '1', '33', ''], before: null, written: { d: '-1.0313' }, after: 'd' },
  { values: ['3', '0.0001', '1', ''], before: null, written: { d: '0' }, after: 'd' },
  { values: ['3', '0.0002', '1', ''], before: null, written: { d: '0.0001' }, after: 'd' },
  { values: ['3', '-1', '0.0001', ''], before: null, written: { d: '0' }, after: 'd' },
  { values: ['7', '100000', '1', ''], before: null, written: { d: '14285.7143' }, after: 'd' },
  {
    values: ['3', '1000000000000000', '1', ''],
    before: null,
    written: { d: '333333333333333.3' },
    after: 'd',
  },
  {
    values: ['3', '100000000000000000000', '1', ''],
    before: null,
    written: { d: '33333333333333330000' },
    after: 'd',
  },
  {
    values: ['1', '1000000000000', '1000000000', ''],
    before: null,
    written: { d: '1e+21' },
    after: 'd',
  },
  // The product comes first, then the division: dividing first rounds differently, and each
  // formula gives 2333333333333333.5 here where dividing first gives 2333333333333333.
  {
    values: ['3', '7', '1000000000000000', ''],
    before: null,
    written: { d: '2333333333333333.5' },
    after: 'd',
  },
  {
    values: ['7', '3', '', '1000000000000000'],
    before: null,
    written: { c: '2333333333333333.5' },
    after: 'c',
  },
  {
    values: ['7', '', '3', '1000000000000000'],
    before: null,
    written: { b: '2333333333333333.5' },
    after: 'b',
  },
  {
    values: ['', '7', '1000000000000000', '3'],
    before: null,
    written: { a: '2333333333333333.5' },
    after: 'a',
  },
  { values: ['2', '4', '3', '0'], before: null, written: { d: '6' }, after: 'd' },
  { values: ['2', '4', '-', '6'], before: null, written: { c: '3' }, after: 'c' },
  { values: ['1.2.3', '2', '3', ''], before: null, written: { d: '5' }, after: 'd' },
  { values: ['5-', '2', '3', ''], before: null, written: { d: '1.2' }, after: 'd' },
  { values: ['.5', '2', '3', ''], before: null, written: { d: '12' }, after: 'd' },
  { values: ['.25', '1', '1', ''], before: null, written: { d: '4' }, after: 'd' },
  { values: ['0', '4', '3', ''], before: null, written: {}, after: null },
  { values: ['--2', '4', '3', ''], before: null, written: {}, after: null },
  { values: ['', '4', '35', '70'], before: 'd', written: { d: '0' }, after: 'd' },
  { values: ['2', '4', '', ''], before: 'b', written: { b: '0' }, after: 'b' },
  { values: ['', '', '', ''], before: 'a', written: {}, after: 'a' },
  { values: ['2', '4', '3', '99'], before: 'd', written: { d: '6' }, after: 'd' },
  { values: ['3', '4', '35', '46.6667'], before: 'a', written: {}, after: 'a' },
  // Overflow: the product becomes infinite; infinite inputs divide to NaN.
  { values: ['1', ones200, ones200, ''], before: null, written: { d: 'Infinity' }, after: 'd' },
  { values: ['-1', ones200, ones200, ''], before: null, written: { d: '-Infinity' }, after: 'd' },
  { values: [ones400, ones400, '1', ''], before: null, written: { d: 'NaN' }, after: 'd' },
  // Results at the edges of the number format. 10^-310 is subnormal; it rounds to 0 whatever its
  // sign.
  { values: [tenTo300, tenToMinus10, '1', ''], before: null, written: { d: '0' }, after: 'd' },
  {
    values: [tenTo300, '-' + tenToMinus10, '1', ''],
    before: null,
    written: { d: '0' },
    after: 'd',
  },
  // The product underflows to negative zero, which shows without its sign.
  {
    values: ['1', '-' + tenToMinus200, tenToMinus200, ''],
    before: null,
    written: { d: '0' },
    after: 'd',
  },
  // From 2^53 on every double is whole; below 10^21 it is written out in full.
  {
    values: ['1', '9007199254740992', '1', ''],
    before: null,
    written: { d: '9007199254740992' },
    after: 'd',
  },
  {
    values: ['3', '9007199254740994', '3', ''],
    before: null,
    written: { d: '9007199254740994' },
    after: 'd',
  },
  {
    values: ['-1', '1152921504606846976', '1', ''],
    before: null,
    written: { d: '-1152921504606847000' },
    after: 'd',
  },
  { values: ['1', tenTo300, '1', ''], before: null, written: { d: '1e+300' }, after: 'd' },
];

describe('solve', () => {
  it.each(rows)(
    'with $values and $before recorded writes $written',
    ({ values, before, written, after }) => {
      const start = fields(...values);
      const run = runSolve(start, before);
      expect(run.fieldValues).toEqual({ ...start, ...written });
      expect(run.resultField).toBe(after);
      // Whatever it wrote, the run right after finds nothing to change.
      expect(runSolve(run.fieldValues, run.resultField).writeCount).toBe(0);
    },
  );

  it('writes nothing but the result field', () => {
    const run = runSolve(fields('5-3', '--4', '1.2.3', ''), 'c');
    expect(run.fieldValues).toEqual(fields('5-3', '--4', '0', ''));
  });

  it('never writes when fewer than three values are usable and no field is recorded', () => {
    for (const values of [
      fields('', '', '', ''),
      fields('2', '', '3', ''),
      fields('0', '0', '0', '0'),
    ]) {
      expect(runSolve(values, null).writeCount).toBe(0);
    }
  });

  it('reads the recorded result field again once it is an input: NaN is not usable, Infinity is', () => {
    expect(runSolve(fields('NaN', '2', '3', ''), null).writeCount).toBe(0);
    expect(runSolve(fields('Infinity', '2', '3', ''), null).fieldValues.d).toBe('0');
    expect(runSolve(fields('2', 'Infinity', '3', ''), null).fieldValues.d).toBe('Infinity');
  });
});

describe('chooseResultField', () => {
  it.each<[FieldValues, FieldKey | null, FieldKey | null]>([
    [fields('2', '4', '3', ''), null, 'd'],
    [fields('2', '4', '3', '6'), 'b', 'b'],
    [fields('', '', '', ''), 'c', 'c'],
    [fields('2', '4', '', ''), null, null],
    [fields('2', '4', '3', '6'), null, null],
    [fields('0', '4', '3', '0'), null, null],
  ])('picks the result field of %j with %j recorded: %j', (values, recorded, expected) => {
    expect(chooseResultField(values, recorded)).toBe(expected);
  });
});

describe('solve over a sequence of edits', () => {
  // Each step is a change the screen makes, followed by solver runs until rest.
  type Step = {
    change: Partial<FieldValues> | { marker: FieldKey };
    shows: FieldValues;
    result: FieldKey | null;
  };
  const steps: Step[] = [
    { change: { a: '2' }, shows: fields('2', '', '', ''), result: null },
    { change: { b: '4' }, shows: fields('2', '4', '', ''), result: null },
    { change: { c: '3' }, shows: fields('2', '4', '3', '6'), result: 'd' },
    { change: { c: '35' }, shows: fields('2', '4', '35', '70'), result: 'd' },
    { change: { a: '' }, shows: fields('', '4', '35', '0'), result: 'd' },
    { change: { a: '3' }, shows: fields('3', '4', '35', '46.6667'), result: 'd' },
    { change: { marker: 'a' }, shows: fields('3', '4', '35', '46.6667'), result: 'a' },
    // D is an ordinary input again: editing it recomputes A.
    { change: { d: '70' }, shows: fields('2', '4', '35', '70'), result: 'a' },
  ];

  it('computes, keeps and moves the result field as the user types', () => {
    let values: FieldValues = { ...EMPTY_FIELD_VALUES };
    let result: FieldKey | null = null;
    for (const { change, shows, result: expectedResult } of steps) {
      if ('marker' in change) result = change.marker;
      else values = { ...values, ...change };
      const rest = settle(values, result);
      values = rest.fieldValues;
      result = rest.resultField;
      expect({ values, result }).toEqual({ values: shows, result: expectedResult });
    }
  });

  it('fills a newly picked result field even when it held a typed value', () => {
    const rest = settle(fields('2', '4', '3', '6'), 'b');
    expect(rest.fieldValues.b).toBe('4');
    expect(settle(fields('2', '9', '', ''), 'b').fieldValues.b).toBe('0');
  });
});
