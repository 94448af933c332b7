/** Transport options passed through to the bridge unchanged. */
export type InvokeOptions = Record<string, unknown>;

/** The bridge object the host installs in the page before the page's own script runs. */
export interface HostInternals {
  invoke(cmd: string, args: Record<string, unknown>, options?: InvokeOptions): Promise<unknown>;
}

declare global {
  interface Window {
    __HOST_INTERNALS__?: HostInternals;
  }
}

/**
 * Sends one command to the host and returns the bridge's promise unchanged. Outside the
 * host (no bridge) or if the bridge throws, the promise rejects instead of throwing, so
 * a caller in an event handler never breaks.
 */
export function invokeHost(
  cmd: string,
  args: Record<string, unknown> = {},
  options?: InvokeOptions,
): Promise<unknown> {
  try {
    const bridge = window.__HOST_INTERNALS__;
    if (!bridge) return Promise.reject(new Error('host bridge unavailable'));
    return bridge.invoke(cmd, args, options);
  } catch (error) {
    return Promise.reject(error);
  }
}

/**
 * Asks the host to open an address, with the default handler unless a program is named.
 * An absent program stays undefined, so it disappears when the arguments become JSON.
 */
export async function openAddress(path: string, program?: string): Promise<void> {
  await invokeHost('plugin:shell|open', { path, with: program });
}
