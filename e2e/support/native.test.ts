import { describe, expect, it } from 'vitest';
import { windowGone } from './native';

// Whether a window has closed is only known from a display that answered: an X server that
// cannot be reached must fail the wait, not pass it as a window that went away.
describe('waiting for a window to close', () => {
  it('fails when the display cannot be asked', async () => {
    const env: NodeJS.ProcessEnv = { ...process.env, DISPLAY: ':65000' };
    delete env.WAYLAND_DISPLAY;
    await expect(windowGone({ pid: process.pid, env }, 'tavroOVAMI', 2_000)).rejects.toThrow(
      /cannot search the display :65000/,
    );
  });
});
