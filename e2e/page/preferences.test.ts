import { By, type WebDriver } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { automationStorageLasts } from '../support/backend';
import { newDataHome } from '../support/harness';
import { isColour, type ExpectedColour } from '../support/colours';
import { solveForD, startWithLocale, waitForStillPage } from '../support/page_helpers';
import { sessionStarter, endSession } from '../support/sessions';

const start = sessionStarter();

interface ScreenFacts {
  labels: string[];
  subtitle: string;
  clearTitle: string;
  themeTitle: string;
  language: string;
  wrapperClass: string;
  screenBackground: string;
  storage: Record<string, string>;
}

async function screenFacts(driver: WebDriver): Promise<ScreenFacts> {
  return driver.executeScript(`
    const main = document.querySelector('main');
    return {
      labels: [...document.querySelectorAll('label')].map((label) => label.textContent),
      subtitle: document.querySelector('h1 + p').textContent,
      clearTitle: document.querySelector('main button[tabindex="5"]').title,
      themeTitle: document.querySelector('footer button').title,
      language: document.querySelector('footer select').value,
      wrapperClass: main.parentElement.className,
      screenBackground: getComputedStyle(main).backgroundColor,
      storage: { ...localStorage },
    };`);
}

const WHITE: ExpectedColour = { token: 'white' };
const PAGE_DARK: ExpectedColour = { token: 'page-dark' };

describe('saved preferences', () => {
  it.skipIf(!automationStorageLasts)(
    'brings back the chosen look and language after a restart',
    async () => {
      const dataHome = newDataHome();
      const first = await start({ dataHome });
      const { driver } = first;
      await solveForD(driver);
      await driver.findElement(By.css('button[title="Switch to Light Mode"]')).click();
      await driver.findElement(By.css('footer select option[value="rm"]')).click();
      await waitForStillPage(driver);

      const romanshLight = {
        labels: ['SCHE (A)', '\u00c8 (B)', 'LURA (C)', '\u00c8 (D)'],
        subtitle: 'Calculader da la regla da trais',
        clearTitle: 'Stizzar tut',
        themeTitle: 'Switch to Dark Mode',
        language: 'rm',
        wrapperClass: '',
        storage: { 'ovami-theme': 'light', 'ovami-lang': 'rm' },
      };
      const before = await screenFacts(driver);
      expect(before).toMatchObject(romanshLight);
      expect(isColour(before.screenBackground, WHITE), before.screenBackground).toBe(true);
      // Switching kept what was typed.
      expect(
        await driver.executeScript(
          `return [...document.querySelectorAll('main input')].map((input) => input.value)`,
        ),
      ).toEqual(['2', '4', '3', '6']);
      await endSession(first);

      const second = await start({ dataHome });
      await waitForStillPage(second.driver);
      const after = await screenFacts(second.driver);
      expect(after).toMatchObject(romanshLight);
      expect(isColour(after.screenBackground, WHITE), after.screenBackground).toBe(true);
      // Field texts are not among the saved preferences.
      expect(
        await second.driver.executeScript(
          `return [...document.querySelectorAll('main input')].map((input) => input.value)`,
        ),
      ).toEqual(['', '', '', '']);
    },
  );

  // The web view reports the process locale as its preferred language.
  const FIRST_RUNS = [
    {
      locale: 'de_CH.UTF-8',
      tag: 'de-CH',
      language: 'de',
      labels: ['WENN (A)', 'IST (B)', 'DANN (C)', 'IST (D)'],
      subtitle: 'Dreisatzrechner',
    },
    {
      locale: 'fr_CH.UTF-8',
      tag: 'fr-CH',
      language: 'fr',
      labels: ['SI (A)', 'EST (B)', 'ALORS (C)', 'EST (D)'],
      subtitle: 'Calculatrice de r\u00e8gle de trois',
    },
    {
      locale: 'es_ES.UTF-8',
      tag: 'es-ES',
      language: 'en',
      labels: ['IF (A)', 'IS (B)', 'THEN (C)', 'IS (D)'],
      subtitle: 'Rule of Three Calculator',
    },
  ];

  it.each(FIRST_RUNS)(
    'starts dark in the language of a $tag system on the first run',
    async ({ locale, tag, language, labels, subtitle }) => {
      const { driver } = await startWithLocale(start, locale);
      expect(await driver.executeScript('return navigator.language')).toBe(tag);
      await waitForStillPage(driver);

      const facts = await screenFacts(driver);
      expect(facts).toMatchObject({
        labels,
        subtitle,
        language,
        wrapperClass: 'dark',
        themeTitle: 'Switch to Light Mode',
        storage: { 'ovami-lang': language, 'ovami-theme': 'dark' },
      });
      expect(isColour(facts.screenBackground, PAGE_DARK), facts.screenBackground).toBe(true);
    },
  );
});
