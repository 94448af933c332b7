import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import {
  automationBinary,
  releaseBinary,
  removeDataHome,
  SessionRefused,
  startApp,
} from '../support/harness';
import { endSession } from '../support/sessions';

const releaseBuilt = existsSync(releaseBinary);
if (!releaseBuilt) {
  console.warn(
    `skipping the release build's automation check: ${releaseBinary} is missing (make build)`,
  );
}

/** What became of one attempt to drive a build through WebKitWebDriver. */
interface AutomationAttempt {
  sessionCreated: boolean;
  /** The driver's refusal, when no session was created. */
  refusal: string | null;
  /** Whether the program itself was started for the attempt. */
  programStarted: boolean;
}

/** Asks for a session of `binary`; everything the attempt started has ended when it returns. */
async function attemptAutomation(binary: string): Promise<AutomationAttempt> {
  try {
    const session = await startApp({ binary, early: true });
    const programStarted = session.pid > 0;
    await endSession(session);
    removeDataHome(session.dataHome);
    return { sessionCreated: true, refusal: null, programStarted };
  } catch (failure) {
    if (!(failure instanceof SessionRefused)) throw failure;
    return {
      sessionCreated: false,
      refusal: failure.refusal,
      programStarted: failure.programStarted,
    };
  }
}

describe('remote control through WebKitWebDriver', () => {
  // The automation build shows that the same request does form a session when the program
  // allows it, so the release build's refusal cannot come from the request itself.
  it('is accepted by the automation build', async () => {
    const attempt = await attemptAutomation(automationBinary);
    expect(attempt).toEqual({ sessionCreated: true, refusal: null, programStarted: true });
  });

  it.skipIf(!releaseBuilt)('is refused by the release build once it has started', async () => {
    const attempt = await attemptAutomation(releaseBinary);
    expect(attempt.programStarted).toBe(true);
    expect(attempt.sessionCreated).toBe(false);
    expect(attempt.refusal).toMatch(/SessionNotCreated/);
  });
});
