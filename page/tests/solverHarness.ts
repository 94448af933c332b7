import type { FieldKey, FieldValues } from '../src/solver/fields';
import { solve } from '../src/solver/solve';

export interface SolveRun {
  fieldValues: FieldValues;
  resultField: FieldKey | null;
  writeCount: number;
}

/** One run of the solver against plain state, applying its writes the way the screen does. */
export function runSolve(fieldValues: FieldValues, resultField: FieldKey | null): SolveRun {
  const run: SolveRun = { fieldValues: { ...fieldValues }, resultField, writeCount: 0 };
  solve(fieldValues, resultField, {
    setFieldValue: (field, text) => {
      run.fieldValues[field] = text;
      run.writeCount += 1;
    },
    setResultField: (field) => {
      run.resultField = field;
      run.writeCount += 1;
    },
  });
  return run;
}

/**
 * Runs the solver after a change and again after each run that wrote something, as the
 * screen does; throws if the state has not come to rest by the second run.
 */
export function settle(fieldValues: FieldValues, resultField: FieldKey | null): SolveRun {
  const first = runSolve(fieldValues, resultField);
  if (first.writeCount === 0) return first;
  const second = runSolve(first.fieldValues, first.resultField);
  if (second.writeCount !== 0) throw new Error('solver writes did not come to rest');
  return second;
}
