import { isLanguage, type Language } from './texts';

export const THEME_KEY = 'ovami-theme';
export const LANGUAGE_KEY = 'ovami-lang';

/**
 * The language at start: a stored code if it is exactly one of ours, else the primary
 * subtag of the browser's preferred language, else English.
 */
export function chooseStartLanguage(
  stored: string | null,
  preferredTag: string | undefined,
): Language {
  if (stored && isLanguage(stored)) return stored;
  const primary = (preferredTag ?? '').split('-')[0]?.toLowerCase() ?? '';
  return isLanguage(primary) ? primary : 'en';
}

/** Dark unless something other than "dark" was stored; the system appearance plays no part. */
export function chooseStartIsDark(stored: string | null): boolean {
  return stored === null || stored === 'dark';
}

export function themeValue(isDark: boolean): 'dark' | 'light' {
  return isDark ? 'dark' : 'light';
}

/** The subset of the Web Storage interface the preferences need. */
export type PreferenceStorage = Pick<Storage, 'getItem' | 'setItem'>;

/**
 * Local storage, or null where the page may not use it (storage disabled, or a
 * sandboxed origin that throws on access). Preferences then simply do not persist.
 */
export function pageStorage(): PreferenceStorage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function readPreference(storage: PreferenceStorage | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writePreference(storage: PreferenceStorage | null, key: string, value: string) {
  try {
    storage?.setItem(key, value);
  } catch {
    // A full or read-only storage only costs the remembered choice, never the screen.
  }
}

export interface StartPreferences {
  language: Language;
  isDark: boolean;
}

export function readStartPreferences(
  storage: PreferenceStorage | null,
  preferredTag: string | undefined,
): StartPreferences {
  return {
    language: chooseStartLanguage(readPreference(storage, LANGUAGE_KEY), preferredTag),
    isDark: chooseStartIsDark(readPreference(storage, THEME_KEY)),
  };
}
