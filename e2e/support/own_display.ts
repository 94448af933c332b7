// Run before each end-to-end test file: the file's tests get a display and a session bus of
// their own, so that files run beside each other share nothing (windows, focus, the keyboard,
// the bus, the runtime folder), whatever reads process.env to find them. A file on the desktop
// that E2E_DESKTOP names gets that desktop instead (sessions.ts).
import { afterAll, beforeAll, expect } from 'vitest';
import { startDesktop, type Desktop } from './desktops';

if (!process.env.E2E_DESKTOP) {
  let desktop: Desktop | undefined;
  const before = { ...process.env };
  beforeAll(async () => {
    desktop = await startDesktop({ display: 'x11' });
    for (const name of Object.keys(process.env))
      if (!(name in desktop.env)) delete process.env[name];
    Object.assign(process.env, desktop.env);
  });
  afterAll(async () => {
    const survivors = (await desktop?.stop()) ?? [];
    for (const name of Object.keys(process.env)) if (!(name in before)) delete process.env[name];
    Object.assign(process.env, before);
    expect(survivors, 'processes on the display still running after the file').toEqual([]);
  });
}
