interface BenchHandlers {
  webkit?: { messageHandlers?: { benchReady?: { postMessage(message: string): void } } };
}

/**
 * Tells a benchmark harness that the first frame is on screen: one frame for the first
 * paint to be scheduled, a second for it to have happened.
 */
export function signalBenchReady(target: Window & BenchHandlers = window): void {
  target.requestAnimationFrame(() =>
    target.requestAnimationFrame(() =>
      target.webkit?.messageHandlers?.benchReady?.postMessage('ready'),
    ),
  );
}
