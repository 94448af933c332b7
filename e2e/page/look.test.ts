import { By, type WebDriver } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import {
  describeColour,
  hasRing,
  isColour,
  ringColours,
  type ExpectedColour,
} from '../support/colours';
import { solveForD, waitForStillPage } from '../support/page_helpers';
import { sessionStarter } from '../support/sessions';

const start = sessionStarter();

/** Computed styles of the screen with D as the result field. */
interface ScreenStyles {
  viewport: number[];
  screenArea: number[];
  bodyBackground: string;
  screenBackground: string;
  cardBackground: string;
  cardBorder: string;
  subtitle: string;
  equalsSign: string;
  labelTransform: string[];
  inputText: string;
  resultText: string;
  resultShadow: string;
  inputShadow: string;
}

async function screenStyles(driver: WebDriver): Promise<ScreenStyles> {
  return driver.executeScript(`
    const style = (element) => getComputedStyle(element);
    const main = document.querySelector('main');
    const card = document.querySelector('h1').closest('.border');
    const inputs = [...document.querySelectorAll('main input')];
    const area = main.getBoundingClientRect();
    return {
      viewport: [innerWidth, innerHeight],
      screenArea: [area.left, area.top, area.width, area.height],
      bodyBackground: style(document.body).backgroundColor,
      screenBackground: style(main).backgroundColor,
      cardBackground: style(card).backgroundColor,
      cardBorder: style(card).borderTopColor,
      subtitle: style(document.querySelector('h1 + p')).color,
      equalsSign: style([...main.querySelectorAll('span')].find((span) => span.textContent === '=')).color,
      labelTransform: [...document.querySelectorAll('label')].map((label) => style(label).textTransform),
      inputText: style(inputs[0]).color,
      resultText: style(inputs[3]).color,
      resultShadow: style(inputs[3]).boxShadow,
      inputShadow: style(inputs[0]).boxShadow,
    };`);
}

type ColourStyle =
  | 'bodyBackground'
  | 'screenBackground'
  | 'cardBackground'
  | 'cardBorder'
  | 'subtitle'
  | 'equalsSign'
  | 'inputText'
  | 'resultText';

const LOOKS: {
  look: string;
  switchToLight: boolean;
  colours: Record<ColourStyle, ExpectedColour>;
}[] = [
  {
    look: 'dark',
    switchToLight: false,
    colours: {
      bodyBackground: { token: 'page-dark' },
      screenBackground: { token: 'page-dark' },
      cardBackground: { token: 'card-dark' },
      cardBorder: { token: 'white', alpha: 0.05 },
      subtitle: { token: 'gray-400' },
      equalsSign: { token: 'gray-600' },
      inputText: { token: 'gray-100' },
      resultText: { token: 'blue-400' },
    },
  },
  {
    look: 'light',
    switchToLight: true,
    colours: {
      // The body keeps its dark base colour, hidden behind the white screen area.
      bodyBackground: { token: 'page-dark' },
      screenBackground: { token: 'white' },
      cardBackground: { token: 'white' },
      cardBorder: { token: 'black', alpha: 0.05 },
      subtitle: { token: 'gray-500' },
      equalsSign: { token: 'gray-400' },
      inputText: { token: 'gray-900' },
      resultText: { token: 'blue-600' },
    },
  },
];

const RESULT_RING: ExpectedColour = { token: 'blue-500', alpha: 0.3 };

describe.each(LOOKS)('the $look look', ({ switchToLight, colours }) => {
  it('paints the screen, the card, the texts and the result field', async () => {
    const { driver } = await start();
    await solveForD(driver);
    if (switchToLight) {
      await driver.findElement(By.css('button[title="Switch to Light Mode"]')).click();
    }
    // Clicking moved the focus away from the inputs, so no focus ring is drawn.
    await driver.executeScript('document.activeElement.blur()');
    await waitForStillPage(driver);
    const styles = await screenStyles(driver);

    for (const [name, expected] of Object.entries(colours)) {
      const actual = styles[name as ColourStyle];
      expect
        .soft(isColour(actual, expected), `${name} is ${actual}, not ${describeColour(expected)}`)
        .toBe(true);
    }
    // The screen area covers the whole window, so the body never shows.
    expect(styles.screenArea).toEqual([0, 0, ...styles.viewport]);
    expect(styles.labelTransform).toEqual(Array(4).fill('uppercase'));
    expect(hasRing(styles.resultShadow, RESULT_RING), styles.resultShadow).toBe(true);
    expect(ringColours(styles.inputShadow)).toEqual([]);
  });
});
