import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, expect } from 'vitest';
import { FIELD_KEYS, type FieldKey } from '../../page/src/solver/fields';
import { waitFor, type AppOptions, type AppSession } from './harness';

const run = promisify(execFile);

// Locale names as `locale -a` lists them: "de_CH.UTF-8" appears as "de_CH.utf8".
function normalisedLocale(name: string): string {
  return name.toLowerCase().replace('utf-8', 'utf8');
}

const generatedLocales: string[] = [];
afterAll(() => {
  for (const folder of generatedLocales.splice(0)) rmSync(folder, { recursive: true, force: true });
});

/**
 * A folder for LOCPATH that holds `locale` when the system has not generated it, or
 * undefined when it is installed. The web view takes its preferred language from the
 * process locale, which the C library falls back from to "C" when the locale is missing.
 */
async function localeSearchPath(locale: string): Promise<string | undefined> {
  const { stdout } = await run('locale', ['-a']);
  const installed = stdout.split('\n').map(normalisedLocale);
  if (installed.includes(normalisedLocale(locale))) return undefined;
  const [name, charset = 'UTF-8'] = locale.split('.');
  const folder = mkdtempSync(join(tmpdir(), 'tavro-locale-'));
  generatedLocales.push(folder);
  try {
    await run('localedef', ['-i', name!, '-f', charset, join(folder, locale)]);
  } catch (error) {
    throw new Error(`cannot generate the locale ${locale} (is the "locales" package installed?)`, {
      cause: error,
    });
  }
  return folder;
}

/** Starts the program with the process locale, so the web view reports that language. */
export async function startWithLocale(
  start: (options?: AppOptions) => Promise<AppSession>,
  locale: string,
): Promise<AppSession> {
  const searchPath = await localeSearchPath(locale);
  return start({ locale, env: searchPath ? { LOCPATH: searchPath } : {} });
}

/** What the page shows of one number field. */
export interface FieldState {
  text: string;
  readOnly: boolean;
  tabIndex: number;
  markerTitle: string;
}

// The page's own field keys, in the order A, B, C, D.
export { FIELD_KEYS, type FieldKey };

/** The four inputs in the order A, B, C, D. */
export async function fieldInputs(driver: WebDriver): Promise<WebElement[]> {
  const inputs = await driver.findElements(By.css('main input'));
  expect(inputs).toHaveLength(4);
  return inputs;
}

/** The marker button beside the input of `field`. */
export async function markerOf(driver: WebDriver, field: FieldKey): Promise<WebElement> {
  const input = (await fieldInputs(driver))[FIELD_KEYS.indexOf(field)]!;
  return input.findElement(By.xpath('following-sibling::button'));
}

export async function readFields(driver: WebDriver): Promise<FieldState[]> {
  return driver.executeScript(`
    return [...document.querySelectorAll('main input')].map((input) => ({
      text: input.value,
      readOnly: input.readOnly,
      tabIndex: input.tabIndex,
      markerTitle: input.nextElementSibling.title,
    }));`);
}

export function fieldTexts(fields: FieldState[]): string[] {
  return fields.map((field) => field.text);
}

/** The key of the field drawn as the result: read-only, and its marker says so. */
export function resultFieldOf(fields: FieldState[]): FieldKey | null {
  const results = FIELD_KEYS.filter((_, index) => fields[index]!.readOnly);
  expect(results.length).toBeLessThanOrEqual(1);
  return results[0] ?? null;
}

/**
 * Waits until the fields show `texts` with `result` as the result field, then checks the
 * last state seen, so that a page which never gets there fails with the difference.
 */
export async function expectFields(
  driver: WebDriver,
  texts: string[],
  result: FieldKey | null,
  what?: string,
): Promise<FieldState[]> {
  const wanted = JSON.stringify([texts, result]);
  let last: FieldState[] = [];
  await waitFor('the fields to settle', async () => {
    last = await readFields(driver);
    return JSON.stringify([fieldTexts(last), resultFieldOf(last)]) === wanted ? true : undefined;
  }).catch(() => undefined);
  expect({ texts: fieldTexts(last), result: resultFieldOf(last) }, what).toEqual({
    texts,
    result,
  });
  return last;
}

/** Empties an input the way a user does: select everything, then delete it. */
export const SELECT_ALL_AND_DELETE = [Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE];

export async function emptyInput(input: WebElement): Promise<void> {
  await input.sendKeys(...SELECT_ALL_AND_DELETE);
}

/** Types A 2, B 4, C 3, after which D is the result field showing 6. */
export async function solveForD(driver: WebDriver): Promise<void> {
  const [a, b, c] = await fieldInputs(driver);
  await a!.sendKeys('2');
  await b!.sendKeys('4');
  await c!.sendKeys('3');
  await expectFields(driver, ['2', '4', '3', '6'], 'd');
}

/** Waits for entry animations and theme transitions to end, so styles are at rest. */
export async function waitForStillPage(driver: WebDriver): Promise<void> {
  await waitFor('animations and transitions to finish', async () =>
    (await driver.executeScript(
      `return document.getAnimations().every((animation) => animation.playState === 'finished')`,
    ))
      ? true
      : undefined,
  );
}

/** A short description of the focused element: tag and accessible name. */
export async function focusedElement(driver: WebDriver): Promise<string> {
  return driver.executeScript(`
    const element = document.activeElement;
    return element.tagName.toLowerCase() + ' ' + (element.getAttribute('aria-label') ?? element.textContent);`);
}

export async function pressTab(driver: WebDriver): Promise<void> {
  await driver.actions().sendKeys(Key.TAB).perform();
}
