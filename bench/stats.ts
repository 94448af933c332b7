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
 * The `p`th percentile by nearest rank: the smallest value that at least `p` per cent of the
 * values do not exceed. Always one of the values, so the 99th of 100 keystrokes is the
 * second slowest, never a blend of two.
 */
export function percentile(values: readonly number[], p: number): number {
  if (values.length === 0) throw new Error('percentile of no values');
  if (!(p > 0 && p <= 100)) throw new Error(`not a percentile: ${p}`);
  const sorted = [...values].sort((left, right) => left - right);
  return sorted[Math.ceil((p / 100) * sorted.length) - 1]!;
}

/** How a series of short waits ends up: the usual one, the slow tail, the worst. */
export interface TailSummary {
  median: number;
  p99: number;
  max: number;
  count: number;
}

export function summarizeTail(values: readonly number[]): TailSummary {
  return {
    median: median(values),
    p99: percentile(values, 99),
    max: Math.max(...values),
    count: values.length,
  };
}

/**
 * The order of the programs in each round, turned by one place every round: A B, B A, A B, ...
 * for two, so that no program always runs first on a freshly idle machine or always right after
 * the one that just warmed the caches.
 */
export function rotatingOrder<T>(programs: readonly T[], rounds: number): T[] {
  const order: T[] = [];
  for (let round = 0; round < rounds; round += 1) {
    for (let place = 0; place < programs.length; place += 1) {
      order.push(programs[(round + place) % programs.length]!);
    }
  }
  return order;
}

/** One round's figure of each program that ran successfully in it. */
export type Round = Partial<Record<string, number>>;

/**
 * One program's figure over another's within each round where both runs succeeded. The runs of
 * a round follow each other, so a machine that grows busier or quieter during the series moves
 * both, and the ratio keeps what a ratio of two medians would lose to that drift.
 */
export function roundRatios(rounds: readonly Round[], over: string, under: string): number[] {
  return rounds.flatMap((round) => {
    const [top, bottom] = [round[over], round[under]];
    return top === undefined || bottom === undefined || bottom === 0 ? [] : [top / bottom];
  });
}
