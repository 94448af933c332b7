import { Key } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { keySequence } from './keystroke';

describe('keySequence', () => {
  it('changes the third field with every key, so every key changes the result', () => {
    let text = '3';
    for (const key of keySequence(40)) {
      const next = key === Key.BACK_SPACE ? text.slice(0, -1) : text + key;
      expect(next).not.toBe(text);
      expect(next.length).toBeGreaterThan(0);
      text = next;
    }
  });

  it('types only digits besides Backspace', () => {
    for (const key of keySequence(40)) {
      if (key !== Key.BACK_SPACE) expect(key).toMatch(/^[1-9]$/);
    }
  });
});
