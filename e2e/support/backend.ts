// The toolkit the program under test was built for. E2E_BACKEND=gtk4 names the GTK 4 builds
// (build/program/gtk4 and gtk4-automation); without it the tests drive the GTK 3 builds.
import type { WebDriverServer } from './webdriver';
import { startInputRelay } from './display_input';

const BACKENDS = ['gtk3', 'gtk4'] as const;
export type Backend = (typeof BACKENDS)[number];

export const backend: Backend = (() => {
  const name = process.env.E2E_BACKEND || 'gtk3';
  if (!(BACKENDS as readonly string[]).includes(name))
    throw new Error(`E2E_BACKEND: no backend named ${name} (${BACKENDS.join(', ')})`);
  return name as Backend;
})();

/**
 * Whether what the automation build stores outlives it. WebKitGTK 6.0 gives every view that
 * automation controls the context's ephemeral automation session, whatever session the program
 * gives it, so the GTK 4 automation build forgets its local storage when it ends.
 */
export const automationStorageLasts = backend === 'gtk3';

/** The folder of a program variant below build/program for the backend under test. */
export function variantFolder(variant: 'release' | 'automation'): string {
  if (backend === 'gtk3') return variant === 'release' ? '' : variant;
  return variant === 'release' ? backend : `${backend}-${variant}`;
}

/**
 * The WebDriver server the tests' client talks to. The GTK 4 engine takes no input from
 * WebDriver (display_input.ts), so its clicks and keys go through a relay that sends what the
 * driver refuses through the X server; on Wayland there is no such way in, and the refusal
 * stands. The relay also answers the end of a session only once the program has ended.
 */
export async function driverForTests(
  server: WebDriverServer,
  env: NodeJS.ProcessEnv,
  programPid: () => number | null,
): Promise<WebDriverServer> {
  if (backend === 'gtk3') return server;
  const x11 = Boolean(env.DISPLAY) && env.GDK_BACKEND !== 'wayland';
  const relay = await startInputRelay({ driver: server.address, env, programPid, x11 }).catch(
    (failure: unknown) => {
      server.stop();
      throw failure;
    },
  );
  return {
    address: relay.address,
    stop() {
      relay.stop();
      server.stop();
    },
  };
}
