import { describe, expect, it, vi } from 'vitest';
import { signalBenchReady } from './bench';

describe('signalBenchReady', () => {
  it('posts "ready" to the benchmark handler after the second animation frame', () => {
    const frames: FrameRequestCallback[] = [];
    const postMessage = vi.fn();
    const target = {
      requestAnimationFrame: (callback: FrameRequestCallback) => frames.push(callback),
      webkit: { messageHandlers: { benchReady: { postMessage } } },
    } as unknown as Window;

    signalBenchReady(target);
    frames.shift()?.(0);
    expect(postMessage).not.toHaveBeenCalled();
    frames.shift()?.(16);
    expect(postMessage).toHaveBeenCalledExactlyOnceWith('ready');
    expect(frames).toHaveLength(0);
  });

  // A bench page opened without the harness, in a bare web view or in the host itself, where
  // other handlers such as the call channel exist: it waits its two frames and posts nothing.
  it.each<[string, (other: () => void) => object]>([
    ['no webkit object', () => ({})],
    ['no message handlers', () => ({ webkit: {} })],
    [
      'only other handlers',
      (other) => ({ webkit: { messageHandlers: { ipc: { postMessage: other } } } }),
    ],
  ])('posts nothing anywhere with %s', (_, handlers) => {
    const frames: FrameRequestCallback[] = [];
    const other = vi.fn();
    const target = {
      requestAnimationFrame: (callback: FrameRequestCallback) => frames.push(callback),
      ...handlers(other),
    } as unknown as Window;

    signalBenchReady(target);
    frames.shift()?.(0);
    frames.shift()?.(16);
    expect(frames).toHaveLength(0);
    expect(other).not.toHaveBeenCalled();
  });
});
