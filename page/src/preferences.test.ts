import { describe, expect, it } from 'vitest';
import {
  chooseStartIsDark,
  chooseStartLanguage,
  readStartPreferences,
  type PreferenceStorage,
} from './preferences';

describe('chooseStartLanguage', () => {
  it.each<[string | null, string | undefined, string]>([
    ['fr', 'de-CH', 'fr'],
    ['ro', undefined, 'ro'],
    [null, 'de-CH', 'de'],
    [null, 'RM-ch', 'rm'],
    [null, 'it', 'it'],
    [null, 'en-US', 'en'],
    [null, 'es-ES', 'en'],
    [null, 'pt-BR', 'en'],
    [null, '', 'en'],
    [null, undefined, 'en'],
    // Only an exact lower-case code counts as stored; anything else falls to detection.
    ['DE', 'fr-FR', 'fr'],
    ['de-CH', 'it-IT', 'it'],
    ['', 'ro-RO', 'ro'],
    ['xx', undefined, 'en'],
    // The primary subtag must be a whole code, not a prefix of one.
    [null, 'rom', 'en'],
    [null, 'r', 'en'],
  ])('stored %j with browser language %j starts in %j', (stored, tag, expected) => {
    expect(chooseStartLanguage(stored, tag)).toBe(expected);
  });
});

describe('chooseStartIsDark', () => {
  it.each<[string | null, boolean]>([
    [null, true],
    ['dark', true],
    ['light', false],
    ['Dark', false],
    ['', false],
    ['true', false],
  ])('stored theme %j starts dark: %s', (stored, expected) => {
    expect(chooseStartIsDark(stored)).toBe(expected);
  });
});

describe('preference storage', () => {
  const throwingStorage: PreferenceStorage = {
    getItem: () => {
      throw new DOMException('denied', 'SecurityError');
    },
    setItem: () => {
      throw new DOMException('full', 'QuotaExceededError');
    },
  };

  it('starts with the defaults when storage cannot be read', () => {
    expect(readStartPreferences(throwingStorage, 'de-CH')).toEqual({
      language: 'de',
      isDark: true,
    });
    expect(readStartPreferences(null, undefined)).toEqual({ language: 'en', isDark: true });
  });
});
