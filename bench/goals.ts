// The figures the calculator aims for. They are reported, never enforced: a benchmark on a
// shared machine is evidence, not a verdict.

export interface Figures {
  /** Start to first frame, calculator over baseline (the median of the rounds' ratios). */
  firstFrameRatio?: number;
  /**
   * Start to first frame, calculator over the bare view showing the calculator's own page: what
   * the host adds to what the page costs anyway.
   */
  hostShareRatio?: number;
  memoryMiB?: { calculator: number; baseline: number };
  strippedBytes?: number;
  scriptAndStylesheetBrotliBytes?: number;
  keystrokeToTextMs?: number;
  /** CPU time of the whole tree over the same idle seconds. */
  idleCpuMs?: { calculator: number; baseline: number };
}

/** Idle CPU allowed beyond the bare view's over the same seconds. */
export const IDLE_ALLOWANCE_MS = 2;

export interface GoalCheck {
  goal: string;
  value: string;
  met: boolean;
}

const KIB = 1024;
const MIB = 1024 * 1024;

export function checkGoals(figures: Figures): GoalCheck[] {
  const checks: GoalCheck[] = [];
  const { firstFrameRatio: ratio, memoryMiB } = figures;
  if (ratio !== undefined) {
    checks.push({
      goal: 'start to first frame ≤ 1.10 × baseline',
      value: `${ratio.toFixed(2)} ×`,
      met: ratio <= 1.1,
    });
  }
  if (figures.hostShareRatio !== undefined) {
    checks.push({
      goal: "host's share ≤ 1.02 × the bare view with the same page",
      value: `${figures.hostShareRatio.toFixed(2)} ×`,
      met: figures.hostShareRatio <= 1.02,
    });
  }
  if (memoryMiB) {
    const extra = memoryMiB.calculator - memoryMiB.baseline;
    checks.push({
      goal: 'total memory ≤ baseline + 8 MiB',
      value: `${extra >= 0 ? '+' : ''}${extra.toFixed(1)} MiB`,
      met: extra <= 8,
    });
  }
  if (figures.strippedBytes !== undefined) {
    checks.push({
      goal: 'stripped executable ≤ 1 MiB',
      value: `${(figures.strippedBytes / MIB).toFixed(2)} MiB`,
      met: figures.strippedBytes <= MIB,
    });
  }
  if (figures.scriptAndStylesheetBrotliBytes !== undefined) {
    checks.push({
      goal: 'page script + stylesheet ≤ 25 KiB Brotli',
      value: `${(figures.scriptAndStylesheetBrotliBytes / KIB).toFixed(1)} KiB`,
      met: figures.scriptAndStylesheetBrotliBytes <= 25 * KIB,
    });
  }
  if (figures.keystrokeToTextMs !== undefined) {
    checks.push({
      goal: 'keystroke to result ≤ 16 ms',
      value: `${figures.keystrokeToTextMs.toFixed(1)} ms`,
      met: figures.keystrokeToTextMs <= 16,
    });
  }
  if (figures.idleCpuMs) {
    // WebKit's own threads wake now and then in any web view (its memory pressure monitor polls),
    // so the yardstick is what a bare web view does over the same seconds.
    const { calculator, baseline } = figures.idleCpuMs;
    checks.push({
      goal: `idle CPU ≤ the bare web view + ${IDLE_ALLOWANCE_MS} ms`,
      value: `${calculator.toFixed(1)} ms vs ${baseline.toFixed(1)} ms`,
      met: calculator <= baseline + IDLE_ALLOWANCE_MS,
    });
  }
  return checks;
}
