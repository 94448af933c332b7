import { pageStorage, readStartPreferences, type StartPreferences } from '../preferences';

/** The start the screen is written into the page for at build time: a first run's look and language. */
export const PRERENDERED_START: StartPreferences = { language: 'en', isDark: true };

/**
 * Set on the document root from the head of the page until the script has taken the screen over:
 * "written" while the screen written into the page is the one to show, or the saved look, "dark"
 * or "light", while it is not. The stylesheet then keeps it hidden behind that look's background,
 * so a user whose look or language differs never sees a frame of it.
 */
export const START_ATTRIBUTE = 'data-start';

export type StartState = 'written' | 'dark' | 'light';

export function matchesPrerendered(start: StartPreferences): boolean {
  return start.language === PRERENDERED_START.language && start.isDark === PRERENDERED_START.isDark;
}

export function startState(start: StartPreferences): StartState {
  if (matchesPrerendered(start)) return 'written';
  return start.isDark ? 'dark' : 'light';
}

/** The look and language this start shows, from the saved preferences and the web view. */
export function readStart(): StartPreferences {
  return readStartPreferences(pageStorage(), navigator.language);
}
