import { describe, expect, it } from 'vitest';
import { startState } from './startLook';

// Only a first run's look and language may show the screen written at build time; any other
// start must hide it, behind the background of the look it is about to show.
describe('startState', () => {
  it.each([
    ['en', true, 'written'],
    ['en', false, 'light'],
    ['de', true, 'dark'],
    ['rm', false, 'light'],
  ] as const)('%s, dark %s: %s', (language, isDark, state) => {
    expect(startState({ language, isDark })).toBe(state);
  });
});
