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

  it('does nothing visible when no harness listens', () => {
    const frames: FrameRequestCallback[] = [];
    const target = {
      requestAnimationFrame: (callback: FrameRequestCallback) => frames.push(callback),
    } as unknown as Window;
    signalBenchReady(target);
    expect(() => {
      frames.shift()?.(0);
      frames.shift()?.(16);
    }).not.toThrow();
  });
});
