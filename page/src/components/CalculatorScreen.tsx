import { useEffect, useLayoutEffect, useState } from 'preact/hooks';
import {
  LANGUAGE_KEY,
  pageStorage,
  readStartPreferences,
  THEME_KEY,
  themeValue,
  writePreference,
} from '../preferences';
import { EMPTY_FIELD_VALUES, type FieldKey, type FieldValues } from '../solver/fields';
import { solve } from '../solver/solve';
import { TEXTS, type Language } from '../texts';
import { Footer } from './Footer';
import { ClearIcon } from './icons';
import { NumberField } from './NumberField';

function EqualsSign() {
  return <span class="mt-5 text-2xl font-light text-gray-400 dark:text-gray-600">=</span>;
}

/** The calculator's one view; it owns all of the page's state. */
export function CalculatorScreen() {
  const [storage] = useState(pageStorage);
  const [start] = useState(() => readStartPreferences(storage, navigator.language));
  const [fieldValues, setFieldValues] = useState<FieldValues>(EMPTY_FIELD_VALUES);
  const [resultField, setResultField] = useState<FieldKey | null>(null);
  const [isDark, setIsDark] = useState(start.isDark);
  const [language, setLanguage] = useState<Language>(start.language);
  const texts = TEXTS[language];

  // Runs before paint, so a computed result never shows a frame late. Its own writes
  // trigger one further run, which finds nothing left to change.
  useLayoutEffect(() => {
    solve(fieldValues, resultField, {
      setFieldValue: (field, text) => setFieldValues((values) => ({ ...values, [field]: text })),
      setResultField,
    });
  }, [fieldValues, resultField]);

  // Declared in this order so that at start the language is saved before the theme.
  useEffect(() => writePreference(storage, LANGUAGE_KEY, language), [language]);
  useEffect(() => writePreference(storage, THEME_KEY, themeValue(isDark)), [isDark]);

  // A fresh object on every edit, so the solver runs even when the text is unchanged.
  const changeField = (field: FieldKey) => (text: string) =>
    setFieldValues((values) => ({ ...values, [field]: text }));
  const clearAll = () => {
    setFieldValues({ ...EMPTY_FIELD_VALUES });
    setResultField(null);
  };
  // The result changes without the focus going there, so a screen reader would not tell the
  // user; a polite live region reads it out after what is being spoken, and draws nothing.
  const resultValue = resultField ? fieldValues[resultField] : '';
  const announcement = resultField && resultValue ? `${texts[resultField]} ${resultValue}` : '';
  const field = (key: FieldKey, tabIndex: number) => (
    <NumberField
      field={key}
      label={texts[key]}
      value={fieldValues[key]}
      onChange={changeField(key)}
      isCalculated={resultField === key}
      onSetResult={setResultField}
      tabIndex={tabIndex}
    />
  );

  return (
    <div class={isDark ? 'dark' : undefined}>
      <main class="relative flex h-screen flex-col items-center overflow-hidden bg-white px-4 pt-4 pb-5 text-gray-900 transition-colors duration-300 selection:bg-blue-500/30 dark:bg-page-dark dark:text-gray-100">
        <div class="animate-card-enter relative isolate mb-3 w-full max-w-md">
          <div class="absolute inset-0 -z-10 rounded-3xl bg-linear-to-tr from-blue-500/5 to-purple-500/5 blur-3xl" />
          <div class="rounded-3xl border border-black/5 bg-white p-8 shadow-2xl transition-colors duration-300 dark:border-white/5 dark:bg-card-dark">
            <div class="mb-8 flex items-center justify-between">
              <div>
                <h1 class="bg-linear-to-r from-blue-400 to-purple-400 bg-clip-text text-3xl font-bold text-transparent">
                  tavroOVAMI
                </h1>
                <p class="mt-1 text-sm font-medium text-gray-500 dark:text-gray-400">
                  {texts.subtitle}
                </p>
              </div>
              <button
                type="button"
                tabIndex={5}
                title={texts.clear}
                aria-label={texts.clear}
                onClick={clearAll}
                class="rounded-full p-2 text-gray-400 transition-colors outline-none hover:bg-gray-100 hover:text-gray-900 focus:ring-2 focus:ring-blue-500 dark:hover:bg-gray-800 dark:hover:text-white"
              >
                <ClearIcon />
              </button>
            </div>
            <div class="relative">
              <div class="mb-4 grid grid-cols-[1fr_auto_1fr] items-center gap-4">
                {field('a', 1)}
                <EqualsSign />
                {field('b', 2)}
                <div class="col-span-3 my-2 h-px bg-linear-to-r from-transparent via-gray-200 to-transparent dark:via-gray-700" />
                {field('c', 3)}
                <EqualsSign />
                {field('d', 4)}
              </div>
            </div>
          </div>
        </div>
        <Footer
          isDark={isDark}
          onToggleTheme={() => setIsDark((dark) => !dark)}
          language={language}
          onChangeLanguage={setLanguage}
        />
        <p role="status" aria-live="polite" class="sr-only">
          {announcement}
        </p>
      </main>
    </div>
  );
}
