import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { automationBinary } from '../support/harness';
import { attemptAutomation, releaseBinary } from '../support/host_helpers';

const releaseBuilt = existsSync(releaseBinary);
if (!releaseBuilt) {
  console.warn(
    `skipping the release build's automation check: ${releaseBinary} is missing (make build)`,
  );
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
