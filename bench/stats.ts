// Summaries of repeated measurements. Medians, because a start-up on a busy machine now and then
// takes much longer, and one slow run must not move the figure.

export interface Summary {
  median: number;
  min: number;
  max: number;
  runs: number;
}

export function median(values: readonly number[]): number {
  if (values.length === 0) throw new Error('median of no values');
  const sorted = [...values].sort((left, right) => left - right);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

export function summarize(values: readonly number[]): Summary {
  return {
    median: median(values),
    min: Math.min(...values),
    max: Math.max(...values),
    runs: values.length,
  };
}

/**
 * The order of the two programs in each round: A B, B A, A B, ... so that neither always runs
 * first on a freshly idle machine or always second on caches the other just warmed.
 */
export function alternatingOrder<T>(first: T, second: T, rounds: number): T[] {
  const order: T[] = [];
  for (let round = 0; round < rounds; round += 1) {
    order.push(...(round % 2 === 0 ? [first, second] : [second, first]));
  }
  return order;
}

export interface RoundPair {
  calculator?: number;
  baseline?: number;
}

/**
 * The calculator's figure over the baseline's within each round where both runs succeeded. The
 * two runs of a round follow each other, so a machine that grows busier or quieter during the
 * series moves both, and the ratio keeps what a ratio of two medians would lose to that drift.
 */
export function roundRatios(rounds: readonly RoundPair[]): number[] {
  return rounds.flatMap(({ calculator, baseline }) =>
    calculator === undefined || baseline === undefined || baseline === 0
      ? []
      : [calculator / baseline],
  );
}
