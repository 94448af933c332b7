import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { MoonIcon, SunIcon } from './icons';

type IconKey = 'sun' | 'moon';

interface Pose {
  opacity: number | string;
  transform: string;
}

const EASE_OUT = 'cubic-bezier(0, 0, 0.58, 1)';
const SWAP_MS = 200;
const RESTING: Pose = { opacity: 1, transform: 'rotate(0deg) scale(1)' };
const ENTERING_FROM: Pose = { opacity: 0, transform: 'rotate(-45deg) scale(0.8)' };
const LEAVING_TO: Pose = { opacity: 0, transform: 'rotate(45deg) scale(0.8)' };

function currentPose(element: HTMLElement): Pose {
  const style = getComputedStyle(element);
  return { opacity: style.opacity || 1, transform: style.transform || 'none' };
}

function play(
  element: HTMLElement,
  from: Pose,
  to: Pose,
  fill: FillMode,
  onFinish?: () => void,
): Animation | null {
  // Without the Web Animations API the swap still happens, only without motion.
  if (typeof element.animate !== 'function') {
    onFinish?.();
    return null;
  }
  const animation = element.animate([{ ...from }, { ...to }], {
    duration: SWAP_MS,
    easing: EASE_OUT,
    fill,
  });
  if (onFinish) animation.onfinish = onFinish;
  return animation;
}

/**
 * The theme button's icon: sun while dark, moon while light. On a switch the old icon
 * turns away first and only then does the new one turn in; switching back while the old
 * icon is still leaving brings that icon back to rest instead.
 */
export function ThemeIcon({ isDark }: { isDark: boolean }) {
  const wanted: IconKey = isDark ? 'sun' : 'moon';
  const [shown, setShown] = useState<IconKey>(wanted);
  const holder = useRef<HTMLSpanElement>(null);
  const animation = useRef<Animation | null>(null);
  const isLeaving = useRef(false);

  // Starts the next motion of the icon, stopping the one before it. Callers read the
  // current pose first, so that the next motion starts where the last one stood.
  const animate = (
    element: HTMLElement,
    from: Pose,
    to: Pose,
    fill: FillMode,
    onFinish?: () => void,
  ) => {
    animation.current?.cancel();
    animation.current = play(element, from, to, fill, onFinish);
  };

  // Every icon that is inserted turns in, the first one included.
  useLayoutEffect(() => {
    isLeaving.current = false;
    if (holder.current) animate(holder.current, ENTERING_FROM, RESTING, 'backwards');
  }, [shown]);

  useLayoutEffect(() => {
    const element = holder.current;
    if (!element) return;
    if (wanted !== shown) {
      isLeaving.current = true;
      animate(element, currentPose(element), LEAVING_TO, 'forwards', () => setShown(wanted));
    } else if (isLeaving.current) {
      isLeaving.current = false;
      animate(element, currentPose(element), RESTING, 'none');
    }
  }, [wanted]);

  useLayoutEffect(() => () => animation.current?.cancel(), []);

  return (
    <span key={shown} ref={holder} class="block" data-icon={shown}>
      {shown === 'sun' ? <SunIcon /> : <MoonIcon />}
    </span>
  );
}
