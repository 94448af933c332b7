// @vitest-environment jsdom
import { act, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeIcon } from './ThemeIcon';

/** Stands in for the Web Animations API so the test decides when each motion ends. */
class FakeAnimation {
  onfinish: (() => void) | null = null;
  state: 'running' | 'finished' | 'cancelled' = 'running';
  constructor(
    readonly element: Element,
    readonly keyframes: Keyframe[],
    readonly options: KeyframeAnimationOptions,
  ) {}
  cancel() {
    this.state = 'cancelled';
  }
  finish() {
    this.state = 'finished';
    act(() => this.onfinish?.());
  }
  get to() {
    return this.keyframes[this.keyframes.length - 1];
  }
}

let animations: FakeAnimation[] = [];

beforeEach(() => {
  animations = [];
  HTMLElement.prototype.animate = vi.fn(function (
    this: HTMLElement,
    keyframes: Keyframe[],
    options: KeyframeAnimationOptions,
  ) {
    const animation = new FakeAnimation(this, keyframes, options);
    animations.push(animation);
    return animation as unknown as Animation;
  }) as unknown as HTMLElement['animate'];
});

afterEach(() => {
  delete (HTMLElement.prototype as Partial<HTMLElement>).animate;
});

const iconOf = (container: Element) =>
  [...container.querySelectorAll('[data-icon]')].map((holder) => holder.getAttribute('data-icon'));

const last = () => animations[animations.length - 1]!;

describe('ThemeIcon', () => {
  it('turns the first icon in once, over 0.2s with the ease-out curve', () => {
    const { container } = render(<ThemeIcon isDark />);
    expect(iconOf(container)).toEqual(['sun']);
    expect(animations).toHaveLength(1);
    const [enter] = animations;
    expect(enter!.keyframes[0]).toMatchObject({
      opacity: 0,
      transform: 'rotate(-45deg) scale(0.8)',
    });
    expect(enter!.to).toMatchObject({ opacity: 1 });
    expect(enter!.options).toMatchObject({ duration: 200, easing: 'cubic-bezier(0, 0, 0.58, 1)' });
    // A finite, one-off motion: nothing keeps running once the icon is in place.
    expect(enter!.options.iterations ?? 1).toBe(1);
  });

  it('lets the old icon leave before the new one enters', () => {
    const { container, rerender } = render(<ThemeIcon isDark />);
    const sun = container.querySelector('[data-icon]');
    rerender(<ThemeIcon isDark={false} />);

    const leave = last();
    expect(leave.element).toBe(sun);
    expect(leave.to).toMatchObject({ opacity: 0, transform: 'rotate(45deg) scale(0.8)' });
    expect(iconOf(container)).toEqual(['sun']);

    leave.finish();
    expect(iconOf(container)).toEqual(['moon']);
    const enter = last();
    expect(enter).not.toBe(leave);
    expect(enter.element).toBe(container.querySelector('[data-icon="moon"]'));
    expect(enter.keyframes[0]).toMatchObject({ opacity: 0 });
  });

  it('brings a leaving icon back to rest when switched back, inserting nothing', () => {
    const { container, rerender } = render(<ThemeIcon isDark />);
    const sun = container.querySelector('[data-icon]');
    rerender(<ThemeIcon isDark={false} />);
    const leave = last();
    rerender(<ThemeIcon isDark />);

    expect(leave.state).toBe('cancelled');
    const back = last();
    expect(back.element).toBe(sun);
    expect(back.to).toMatchObject({ opacity: 1, transform: 'rotate(0deg) scale(1)' });
    back.finish();
    expect(iconOf(container)).toEqual(['sun']);
    expect(container.querySelector('[data-icon]')).toBe(sun);
  });

  it('can leave again while the new icon is still entering', () => {
    const { container, rerender } = render(<ThemeIcon isDark />);
    rerender(<ThemeIcon isDark={false} />);
    last().finish();
    const entering = last();
    rerender(<ThemeIcon isDark />);

    expect(entering.state).toBe('cancelled');
    last().finish();
    expect(iconOf(container)).toEqual(['sun']);
  });

  it('stops its motion when removed', () => {
    const { rerender, unmount } = render(<ThemeIcon isDark />);
    rerender(<ThemeIcon isDark={false} />);
    const leave = last();
    unmount();
    expect(leave.state).toBe('cancelled');
  });
});
