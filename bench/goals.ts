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
  /**
   * PSS of the whole tree: the calculator, the bare view with its page (same engine settings),
   * and the bare view of the empty page with the calculator's settings but the script engine's
   * JIT, the yardstick from before the JIT went.
   */
  memoryMiB?: { calculator: number; pageView: number; jitBaseline: number };
  strippedBytes?: number;
  scriptAndStylesheetBrotliBytes?: number;
  /** Keystroke to the frame that draws its result: the 99th percentile of the keys. */
  keystrokeToFrameP99Ms?: number;
  /** CPU time of the whole tree over the same idle seconds. */
  idleCpuMs?: { calculator: number; baseline: number };
}

/** PSS the host may add to the bare view with the same page and engine settings. */
export const HOST_MEMORY_ALLOWANCE_MIB = 1;
/** PSS the whole program may add to the empty bare view with the JIT. */
export const MEMORY_ALLOWANCE_MIB = 15;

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
    const signed = (value: number) => `${value >= 0 ? '+' : ''}${value.toFixed(1)} MiB`;
    const host = memoryMiB.calculator - memoryMiB.pageView;
    checks.push({
      goal: `host's memory ≤ the bare view with the same page + ${HOST_MEMORY_ALLOWANCE_MIB} MiB`,
      value: signed(host),
      met: host <= HOST_MEMORY_ALLOWANCE_MIB,
    });
    const whole = memoryMiB.calculator - memoryMiB.jitBaseline;
    checks.push({
      goal: `total memory ≤ the empty bare view with the JIT + ${MEMORY_ALLOWANCE_MIB} MiB`,
      value: signed(whole),
      met: whole <= MEMORY_ALLOWANCE_MIB,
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
  if (figures.keystrokeToFrameP99Ms !== undefined) {
    checks.push({
      goal: 'keystroke to its frame, 99th percentile ≤ 16 ms',
      value: `${figures.keystrokeToFrameP99Ms.toFixed(1)} ms`,
      met: figures.keystrokeToFrameP99Ms <= 16,
    });
  }
  if (figures.idleCpuMs) {
    // WebKit's own threads wake now and then in any web view (its memory pressure monitor polls),
    // so the yardstick is what a bare web view with the same engine settings does over the same
    // seconds.
    const { calculator, baseline } = figures.idleCpuMs;
    checks.push({
      goal: 'idle CPU ≤ the bare web view',
      value: `${calculator.toFixed(1)} ms vs ${baseline.toFixed(1)} ms`,
      met: calculator <= baseline,
    });
  }
  return checks;
}
