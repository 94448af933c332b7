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
  /** The GTK 4 program, measured in rounds of its own beside the GTK 3 program. */
  gtk4?: {
    /** Start to first frame over the bare GTK 4 view with the calculator's page. */
    hostShareRatio: number;
    /** Start to first frame over the GTK 3 program's, per round. */
    firstFrameOverGtk3: number;
    /** PSS of the whole tree minus the GTK 3 program's. */
    memoryOverGtk3MiB: number;
  };
}

/** The host's share of the start, over the bare view with the same page, on either toolkit. */
export const HOST_SHARE_RATIO = 1.02;
/** How much later the GTK 4 program may draw its first frame than the GTK 3 one. */
export const GTK4_FIRST_FRAME_RATIO = 1.02;
/** How much more memory the GTK 4 program may use than the GTK 3 one. */
export const GTK4_MEMORY_ALLOWANCE_MIB = 2;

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
      goal: `host's share ≤ ${HOST_SHARE_RATIO.toFixed(2)} × the bare view with the same page`,
      value: `${figures.hostShareRatio.toFixed(2)} ×`,
      met: figures.hostShareRatio <= HOST_SHARE_RATIO,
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
  if (figures.gtk4) {
    // The GTK 4 program becomes the default only where it starts as fast and is as small.
    const { hostShareRatio, firstFrameOverGtk3, memoryOverGtk3MiB } = figures.gtk4;
    checks.push(
      {
        goal: `GTK 4: host's share ≤ ${HOST_SHARE_RATIO.toFixed(2)} × the bare GTK 4 view with the same page`,
        value: `${hostShareRatio.toFixed(2)} ×`,
        met: hostShareRatio <= HOST_SHARE_RATIO,
      },
      {
        goal: `GTK 4: start to first frame ≤ ${GTK4_FIRST_FRAME_RATIO.toFixed(2)} × the GTK 3 program`,
        value: `${firstFrameOverGtk3.toFixed(2)} ×`,
        met: firstFrameOverGtk3 <= GTK4_FIRST_FRAME_RATIO,
      },
      {
        goal: `GTK 4: memory ≤ the GTK 3 program + ${GTK4_MEMORY_ALLOWANCE_MIB} MiB`,
        value: `${memoryOverGtk3MiB >= 0 ? '+' : ''}${memoryOverGtk3MiB.toFixed(1)} MiB`,
        met: memoryOverGtk3MiB <= GTK4_MEMORY_ALLOWANCE_MIB,
      },
    );
  }
  return checks;
}
