import type { JSX } from 'preact';
import { openAddress } from '../host';
import { MAKER_DOMAIN, PRODUCT_PAGE_ADDRESS } from '../product';
import { isLanguage, LANGUAGES, SHARED_TEXTS, type Language } from '../texts';
import { ThemeIcon } from './ThemeIcon';

export interface FooterProps {
  isDark: boolean;
  onToggleTheme: () => void;
  language: Language;
  onChangeLanguage: (language: Language) => void;
}

const SIDE_CONTROL =
  'absolute top-1/2 -translate-y-1/2 rounded-lg border shadow-sm outline-none ' +
  'bg-white text-gray-400 hover:text-gray-900 border-black/10 ' +
  'dark:bg-card-dark dark:hover:text-gray-200 dark:border-white/10 transition-colors';

function openProductPage(event: JSX.TargetedMouseEvent<HTMLAnchorElement>) {
  event.preventDefault();
  // Neither awaited nor handled: the user is shown nothing either way, and a refusal ends as an
  // unhandled rejection in the web view's console, where whoever looks into a failure finds it.
  void openAddress(PRODUCT_PAGE_ADDRESS);
}

/** The theme button, the version line with the maker link, and the language choice. */
export function Footer({ isDark, onToggleTheme, language, onChangeLanguage }: FooterProps) {
  const themeTitle = isDark ? SHARED_TEXTS.switchToLight : SHARED_TEXTS.switchToDark;
  const chooseLanguage = (event: JSX.TargetedEvent<HTMLSelectElement>) => {
    const value = event.currentTarget.value;
    if (isLanguage(value)) onChangeLanguage(value);
  };

  return (
    <footer class="relative mt-2 flex w-full max-w-md items-center justify-center px-2">
      <button
        type="button"
        tabIndex={-1}
        title={themeTitle}
        aria-label={themeTitle}
        onClick={onToggleTheme}
        class={`${SIDE_CONTROL} left-2 flex items-center justify-center p-1.5`}
      >
        <ThemeIcon isDark={isDark} />
      </button>
      <p class="animate-fade-in-late text-center text-xs text-gray-400 dark:text-gray-500">
        {SHARED_TEXTS.versionBy}
        <a
          href="#"
          onClick={openProductPage}
          class="text-blue-500 transition-colors hover:text-blue-600 dark:text-blue-400 dark:hover:text-blue-300"
        >
          {MAKER_DOMAIN}
        </a>
      </p>
      <select
        tabIndex={-1}
        aria-label={SHARED_TEXTS.languageChoice}
        value={language}
        onChange={chooseLanguage}
        class={`${SIDE_CONTROL} right-2 cursor-pointer appearance-none px-2 py-1 text-xs`}
      >
        {LANGUAGES.map((code) => (
          <option key={code} value={code}>
            {code.toUpperCase()}
          </option>
        ))}
      </select>
    </footer>
  );
}
