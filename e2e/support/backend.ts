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

/** The folder of a program variant below build/program for the backend under test. */
export function variantFolder(variant: 'release' | 'automation'): string {
  if (backend === 'gtk3') return variant === 'release' ? '' : variant;
  return variant === 'release' ? backend : `${backend}-${variant}`;
}

/**
 * The WebDriver server the tests' client talks to. The GTK 4 engine takes no input from
 * WebDriver (display_input.ts), so on an X display its clicks and keys go through a relay that
 * sends what the driver refuses through the X server; on Wayland there is no such way in.
 */
export async function driverForTests(
  server: WebDriverServer,
  env: NodeJS.ProcessEnv,
  programPid: () => number | null,
): Promise<WebDriverServer> {
  if (backend === 'gtk3' || !env.DISPLAY || env.GDK_BACKEND === 'wayland') return server;
  const relay = await startInputRelay({ driver: server.address, env, programPid }).catch(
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
