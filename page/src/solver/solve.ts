import { FIELD_KEYS, type FieldKey, type FieldValues } from './fields';
import { formatResult } from './formatResult';
import { isUsable, readNumber } from './readNumber';

/** The two changes the solver may ask of the screen that owns the state. */
export interface SolverWrites {
  setFieldValue(field: FieldKey, text: string): void;
  setResultField(field: FieldKey): void;
}

/**
 * The result field: the recorded one, or else the only unusable field when exactly
 * three fields are usable. Null when there is none.
 */
export function chooseResultField(
  fieldValues: FieldValues,
  resultField: FieldKey | null,
): FieldKey | null {
  if (resultField !== null) return resultField;
  const unusable = FIELD_KEYS.filter((key) => !isUsable(fieldValues[key]));
  return unusable.length === 1 ? (unusable[0] ?? null) : null;
}

// Product first, then the division, so that each formula rounds the same way every time.
const FORMULAS: Record<FieldKey, (v: Record<FieldKey, number>) => number> = {
  d: ({ b, c, a }) => (b * c) / a,
  c: ({ a, d, b }) => (a * d) / b,
  b: ({ a, d, c }) => (a * d) / c,
  a: ({ b, c, d }) => (b * c) / d,
};

/** Works out the result field's value from the other three, all of which must be usable. */
export function computeResult(fieldValues: FieldValues, resultField: FieldKey): number {
  const read = (key: FieldKey) => readNumber(fieldValues[key]) ?? Number.NaN;
  const values = { a: read('a'), b: read('b'), c: read('c'), d: read('d') };
  return FORMULAS[resultField](values);
}

/**
 * One run of the rule-of-three solver over the screen's state. It writes only when
 * something differs, so the run that follows its own writes changes nothing.
 */
export function solve(
  fieldValues: FieldValues,
  resultField: FieldKey | null,
  writes: SolverWrites,
): void {
  const target = chooseResultField(fieldValues, resultField);
  if (target === null) return;

  const current = fieldValues[target];
  const inputs = FIELD_KEYS.filter((key) => key !== target);
  if (inputs.every((key) => isUsable(fieldValues[key]))) {
    const text = formatResult(computeResult(fieldValues, target));
    const isRecorded = resultField === target;
    if (current !== text || !isRecorded) writes.setFieldValue(target, text);
    if (!isRecorded) writes.setResultField(target);
    return;
  }

  // Only a recorded result field gets here: without three usable inputs it shows 0,
  // while an empty one keeps showing its placeholder.
  if (current !== '0' && current !== '') writes.setFieldValue(target, '0');
}
