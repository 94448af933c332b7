// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { invokeHost, openAddress } from './host';

afterEach(() => {
  delete window.__HOST_INTERNALS__;
});

describe('invokeHost', () => {
  it('passes command, arguments and options to the bridge and returns its promise unchanged', () => {
    const answer = Promise.resolve('done');
    const invoke = vi.fn(() => answer);
    window.__HOST_INTERNALS__ = { invoke };
    const options = { headers: { a: 'b' } };
    expect(invokeHost('plugin:x|y', { n: 1 }, options)).toBe(answer);
    expect(invoke).toHaveBeenCalledWith('plugin:x|y', { n: 1 }, options);
  });

  it('sends an empty arguments object when none is given', async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__HOST_INTERNALS__ = { invoke };
    await invokeHost('ping');
    expect(invoke).toHaveBeenCalledWith('ping', {}, undefined);
  });

  it('calls invoke as a method of the bridge', async () => {
    const bridge = {
      calls: 0,
      invoke(this: { calls: number }) {
        this.calls += 1;
        return Promise.resolve(null);
      },
    };
    window.__HOST_INTERNALS__ = bridge;
    await invokeHost('ping');
    expect(bridge.calls).toBe(1);
  });

  it('rejects instead of throwing without a bridge or when the bridge throws', async () => {
    await expect(invokeHost('ping')).rejects.toThrow();
    window.__HOST_INTERNALS__ = {
      invoke: () => {
        throw new Error('broken bridge');
      },
    };
    await expect(invokeHost('ping')).rejects.toThrow('broken bridge');
  });
});

describe('openAddress', () => {
  it('asks the shell service to open the address, dropping an absent program in JSON', async () => {
    const invoke = vi.fn((_cmd: string, _args: Record<string, unknown>) => Promise.resolve(null));
    window.__HOST_INTERNALS__ = { invoke };
    await openAddress('https://example.com/x');
    await openAddress('https://example.com/y', 'firefox');
    expect(invoke.mock.calls.map(([cmd, args]) => [cmd, JSON.stringify(args)])).toEqual([
      ['plugin:shell|open', '{"path":"https://example.com/x"}'],
      ['plugin:shell|open', '{"path":"https://example.com/y","with":"firefox"}'],
    ]);
  });

  it('passes the host refusal on to its caller', async () => {
    window.__HOST_INTERNALS__ = {
      invoke: () => Promise.reject('Command plugin:shell|open not allowed by ACL'),
    };
    await expect(openAddress('https://example.com/')).rejects.toBe(
      'Command plugin:shell|open not allowed by ACL',
    );
  });
});
