import { describe, expect, it } from 'vitest';
import { LANGUAGES, TEXTS } from './texts';

describe('TEXTS', () => {
  it('uses the Romanian letters with comma below and precomposed accents', () => {
    expect(TEXTS.ro.clear.codePointAt(0)).toBe(0x0218);
    expect(TEXTS.ro.a).toBe('DAC\u0102 (A)');
    expect(TEXTS.it.b).toBe('\u00c8 (B)');
    expect(TEXTS.rm.d).toBe('\u00c8 (D)');
    expect(TEXTS.de.clear).toBe('Alles l\u00f6schen');
    expect(TEXTS.fr.subtitle).toBe('Calculatrice de r\u00e8gle de trois');
    for (const language of LANGUAGES) {
      for (const text of Object.values(TEXTS[language])) {
        expect(text).toBe(text.normalize('NFC'));
      }
    }
  });

  it('writes every field label in upper case already', () => {
    for (const language of LANGUAGES) {
      for (const key of ['a', 'b', 'c', 'd'] as const) {
        expect(TEXTS[language][key]).toBe(TEXTS[language][key].toUpperCase());
      }
    }
  });
});
