/** The part of Node's process object that reports rejections nothing handled. */
interface RejectionReports {
  listeners(event: 'unhandledRejection'): ((reason: unknown) => void)[];
  on(event: 'unhandledRejection', listener: (reason: unknown) => void): void;
  off(event: 'unhandledRejection', listener: (reason: unknown) => void): void;
}

const reports = (globalThis as unknown as { process: RejectionReports }).process;

/**
 * Runs `act` and returns the reasons of the promise rejections that were left unhandled
 * meanwhile. The test runner's own listener, which fails the run on any such rejection, is set
 * aside for that time only.
 */
export async function unhandledRejectionsOf(act: () => void): Promise<unknown[]> {
  const reasons: unknown[] = [];
  const record = (reason: unknown) => reasons.push(reason);
  const runners = reports.listeners('unhandledRejection');
  for (const listener of runners) reports.off('unhandledRejection', listener);
  reports.on('unhandledRejection', record);
  try {
    act();
    // Node reports a rejection as unhandled once the microtasks after it have run.
    await new Promise((resolve) => setTimeout(resolve, 0));
  } finally {
    reports.off('unhandledRejection', record);
    for (const listener of runners) reports.on('unhandledRejection', listener);
  }
  return reasons;
}
