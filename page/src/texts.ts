import type { FieldKey } from './solver/fields';

/** The screen's languages, in the order of the language choice. */
export const LANGUAGES = ['en', 'de', 'fr', 'it', 'rm', 'ro'] as const;

export type Language = (typeof LANGUAGES)[number];

export type ScreenTexts = Record<FieldKey, string> & { subtitle: string; clear: string };

export const TEXTS: Record<Language, ScreenTexts> = {
  en: {
    a: 'IF (A)',
    b: 'IS (B)',
    c: 'THEN (C)',
    d: 'IS (D)',
    subtitle: 'Rule of Three Calculator',
    clear: 'Clear all',
  },
  de: {
    a: 'WENN (A)',
    b: 'IST (B)',
    c: 'DANN (C)',
    d: 'IST (D)',
    subtitle: 'Dreisatzrechner',
    clear: 'Alles löschen',
  },
  fr: {
    a: 'SI (A)',
    b: 'EST (B)',
    c: 'ALORS (C)',
    d: 'EST (D)',
    subtitle: 'Calculatrice de règle de trois',
    clear: 'Tout effacer',
  },
  it: {
    a: 'SE (A)',
    b: 'È (B)',
    c: 'ALLORA (C)',
    d: 'È (D)',
    subtitle: 'Calcolatrice della regola del tre',
    clear: 'Cancella tutto',
  },
  rm: {
    a: 'SCHE (A)',
    b: 'È (B)',
    c: 'LURA (C)',
    d: 'È (D)',
    subtitle: 'Calculader da la regla da trais',
    clear: 'Stizzar tut',
  },
  ro: {
    // Romanian S with comma below (U+0218), not the look-alike S with cedilla.
    a: 'DACĂ (A)',
    b: 'ESTE (B)',
    c: 'ATUNCI (C)',
    d: 'ESTE (D)',
    subtitle: 'Calculator regula de trei',
    clear: 'Șterge tot',
  },
};

/** The texts that read the same in every language. */
export const SHARED_TEXTS = {
  /** The footer's version line, before the maker link. */
  versionBy: `Version ${__APP_VERSION__} by `,
  resultField: 'Result Field',
  setAsResultField: 'Set as Result Field',
  switchToLight: 'Switch to Light Mode',
  switchToDark: 'Switch to Dark Mode',
  languageChoice: 'Language',
} as const;

export function isLanguage(value: string): value is Language {
  return (LANGUAGES as readonly string[]).includes(value);
}
