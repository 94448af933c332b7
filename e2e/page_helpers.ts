import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import {
  removeDataHome,
  startApp,
  startDesktop,
  waitFor,
  type AppOptions,
  type AppSession,
  type Desktop,
  type DesktopOptions,
} from './harness';

const run = promisify(execFile);

/** Ends a session and waits for the program to exit, so it no longer writes its data. */
export async function endSession(session: AppSession): Promise<void> {
  await session.quit();
  await waitFor('the program to exit', () => (session.exitStatus() === null ? undefined : true));
}

/**
 * A desktop for the tests of one file: started before the first, stopped after the last.
 * Stopping fails the file when any process of the desktop outlived it.
 */
export function desktopForTests(options: DesktopOptions): () => Desktop {
  let desktop: Desktop | undefined;
  beforeAll(async () => {
    desktop = await startDesktop(options);
  });
  afterAll(async () => {
    const survivors = (await desktop?.stop()) ?? [];
    expect(survivors, 'processes of the desktop still running after it stopped').toEqual([]);
  });
  return () => {
    if (!desktop) throw new Error('the desktop has not started');
    return desktop;
  };
}

/** Desktops that E2E_DESKTOP may name to run a file's tests on instead of the test display. */
const NAMED_DESKTOPS: Record<string, DesktopOptions> = {
  wayland: { display: 'wayland' },
  'window-manager': { display: 'x11', windowManager: true },
};

/** The desktop E2E_DESKTOP names for this file's tests, or undefined for the test display. */
export function namedDesktop(): (() => Desktop) | undefined {
  const name = process.env.E2E_DESKTOP;
  if (!name) return undefined;
  const options = NAMED_DESKTOPS[name];
  if (!options) throw new Error(`E2E_DESKTOP: no desktop named ${name}`);
  return desktopForTests(options);
}

/**
 * Starts sessions for one test file and ends them after each test, removing their data
 * folders once the programs have exited. They show on `desktop`, or on the one E2E_DESKTOP
 * names, or else on the display the tests run under.
 */
export function appSessions(
  desktop: (() => Desktop) | undefined = namedDesktop(),
): (options?: AppOptions) => Promise<AppSession> {
  const sessions: AppSession[] = [];
  const dataHomes = new Set<string>();
  afterEach(async () => {
    await Promise.all(sessions.splice(0).map(endSession));
    for (const dataHome of dataHomes) removeDataHome(dataHome);
    dataHomes.clear();
  });
  return async (options = {}) => {
    const session = await startApp({ desktop: desktop?.(), ...options });
    sessions.push(session);
    dataHomes.add(session.dataHome);
    return session;
  };
}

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

export const FIELD_KEYS = ['a', 'b', 'c', 'd'] as const;
export type FieldKey = (typeof FIELD_KEYS)[number];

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

// Colours. The web view reports computed colours as rgb(), oklab() or oklch(), depending on
// how each was written and mixed, so they are compared as points in OKLab.

/** A colour as OKLab lightness and axes, with its opacity. */
export interface OklabColour {
  lab: [number, number, number];
  alpha: number;
}

function linearSrgb(channel: number): number {
  const value = channel / 255;
  return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
}

function oklabFromSrgb(red: number, green: number, blue: number): [number, number, number] {
  const [r, g, b] = [linearSrgb(red), linearSrgb(green), linearSrgb(blue)];
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return [
    0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s,
    1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s,
    0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s,
  ];
}

// A component such as "62.3%" (a fraction of `whole`) or "0.623".
function component(text: string, whole: number): number {
  return text.endsWith('%') ? (Number.parseFloat(text) / 100) * whole : Number(text);
}

/** Reads a CSS colour in hex, rgb()/rgba(), oklab() or oklch() notation. */
export function parseColour(css: string): OklabColour {
  const text = css.trim().toLowerCase();
  const hex = /^#([0-9a-f]{6})([0-9a-f]{2})?$/.exec(text);
  if (hex) {
    const value = Number.parseInt(hex[1]!, 16);
    return {
      lab: oklabFromSrgb(value >> 16, (value >> 8) & 0xff, value & 0xff),
      alpha: hex[2] ? Number.parseInt(hex[2], 16) / 255 : 1,
    };
  }
  const call = /^(rgba?|oklab|oklch)\((.*)\)$/.exec(text);
  if (!call) throw new Error(`unreadable colour ${css}`);
  const [channels, alphaText] = call[2]!.split('/');
  const parts = channels!.split(/[\s,]+/).filter(Boolean);
  const alphaPart = alphaText?.trim() ?? parts[3];
  const alpha = alphaPart === undefined ? 1 : component(alphaPart, 1);
  const [first, second, third] = parts as [string, string, string];
  switch (call[1]) {
    case 'oklab':
      return { lab: [component(first, 1), component(second, 0.4), component(third, 0.4)], alpha };
    case 'oklch': {
      const chroma = component(second, 0.4);
      const hue = (Number.parseFloat(third) * Math.PI) / 180;
      return {
        lab: [component(first, 1), chroma * Math.cos(hue), chroma * Math.sin(hue)],
        alpha,
      };
    }
    default:
      return {
        lab: oklabFromSrgb(component(first, 255), component(second, 255), component(third, 255)),
        alpha,
      };
  }
}

/**
 * The page palette. Out-of-sRGB tokens are given in OKLCH; where the web view falls back
 * to the nearest sRGB colour the difference stays well inside the tolerance below.
 */
export const PALETTE = {
  white: '#ffffff',
  black: '#000000',
  'gray-100': 'oklch(96.7% .003 264.542)',
  'gray-400': 'oklch(70.7% .022 261.325)',
  'gray-500': 'oklch(55.1% .027 264.364)',
  'gray-600': 'oklch(44.6% .03 256.802)',
  'gray-900': 'oklch(21% .034 264.665)',
  'blue-400': 'oklch(70.7% .165 254.624)',
  'blue-500': 'oklch(62.3% .214 259.815)',
  'blue-600': 'oklch(54.6% .245 262.881)',
  'page-dark': '#121212',
  'card-dark': '#1e1e1e',
} as const;
export type PaletteToken = keyof typeof PALETTE;

/** A palette colour at an opacity, written "X at N%" (X mixed with transparent). */
export interface ExpectedColour {
  token: PaletteToken;
  alpha?: number;
}

// Neighbouring palette steps lie about 0.08 apart in OKLab; an sRGB fallback within 0.01.
const COLOUR_TOLERANCE = 0.025;
const ALPHA_TOLERANCE = 0.01;

export function isColour(css: string, expected: ExpectedColour): boolean {
  const actual = parseColour(css);
  const wanted = parseColour(PALETTE[expected.token]);
  const distance = Math.hypot(...actual.lab.map((value, index) => value - wanted.lab[index]!));
  return (
    distance <= COLOUR_TOLERANCE &&
    Math.abs(actual.alpha - (expected.alpha ?? 1)) <= ALPHA_TOLERANCE
  );
}

export function describeColour(expected: ExpectedColour): string {
  return expected.alpha === undefined ? expected.token : `${expected.token} at ${expected.alpha}`;
}

/** One shadow of a computed box-shadow list: its colour and its four lengths. */
export interface Shadow {
  colour: string;
  lengths: string;
}

/** Splits a computed box-shadow value, whose colours may themselves contain commas. */
export function parseShadows(boxShadow: string): Shadow[] {
  if (boxShadow === 'none') return [];
  const shadows: string[] = [];
  let depth = 0;
  let start = 0;
  for (let index = 0; index < boxShadow.length; index += 1) {
    const character = boxShadow[index];
    if (character === '(') depth += 1;
    else if (character === ')') depth -= 1;
    else if (character === ',' && depth === 0) {
      shadows.push(boxShadow.slice(start, index));
      start = index + 1;
    }
  }
  shadows.push(boxShadow.slice(start));
  return shadows.map((shadow) => {
    const colour = /^\s*((?:[a-z]+\([^)]*\))|#[0-9a-f]+)/i.exec(shadow)?.[1] ?? '';
    return { colour, lengths: shadow.slice(shadow.indexOf(colour) + colour.length).trim() };
  });
}

/** The colours of the visible 2px rings with no offset in a computed box shadow. */
export function ringColours(boxShadow: string): string[] {
  return parseShadows(boxShadow)
    .filter((shadow) => shadow.lengths === '0px 0px 0px 2px')
    .map((shadow) => shadow.colour)
    .filter((colour) => parseColour(colour).alpha > 0);
}

/** Whether the element's box shadow holds a 2px ring with no offset in `colour`. */
export function hasRing(boxShadow: string, colour: ExpectedColour): boolean {
  return ringColours(boxShadow).some((ring) => isColour(ring, colour));
}
