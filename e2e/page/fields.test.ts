import { By, Key } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import {
  emptyInput,
  expectFields,
  fieldInputs,
  FIELD_KEYS,
  focusedElement,
  markerOf,
  pressTab,
  readFields,
  SELECT_ALL_AND_DELETE,
  solveForD,
  waitForStillPage,
  type FieldKey,
} from '../support/page_helpers';
import { reusedSessionStarter } from '../support/sessions';

const start = reusedSessionStarter();

/** One user action on the screen and what the fields show after it. */
interface Step {
  action: string;
  field: FieldKey;
  keys?: string[];
  pressMarker?: boolean;
  texts: string[];
  result: FieldKey | null;
}

const TYPING_SEQUENCE: Step[] = [
  { action: 'A 2', field: 'a', keys: ['2'], texts: ['2', '', '', ''], result: null },
  { action: 'B 4', field: 'b', keys: ['4'], texts: ['2', '4', '', ''], result: null },
  { action: 'C 3', field: 'c', keys: ['3'], texts: ['2', '4', '3', '6'], result: 'd' },
  { action: 'C to 35', field: 'c', keys: ['5'], texts: ['2', '4', '35', '70'], result: 'd' },
  {
    action: 'A emptied',
    field: 'a',
    keys: SELECT_ALL_AND_DELETE,
    texts: ['', '4', '35', '0'],
    result: 'd',
  },
  { action: 'A 3', field: 'a', keys: ['3'], texts: ['3', '4', '35', '46.6667'], result: 'd' },
  {
    action: 'marker of A',
    field: 'a',
    pressMarker: true,
    texts: ['3', '4', '35', '46.6667'],
    result: 'a',
  },
];

/** Keys typed one at a time into an empty field A, and the text shown after each. */
const CLEANING_CASES = [
  { what: 'a letter is rejected', keys: '3a5', shows: ['3', '3', '35'] },
  { what: 'a comma becomes a point', keys: '3,5', shows: ['3', '3.', '3.5'] },
  { what: 'a second point is rejected', keys: '1.2.', shows: ['1', '1.', '1.2', '1.2'] },
  { what: 'plus signs, spaces and e vanish', keys: '+ e7', shows: ['', '', '', '7'] },
  { what: 'minus signs stay where typed', keys: '5-3', shows: ['5', '5-', '5-3'] },
];

/**
 * Keys typed into an empty field A, where the caret goes back into the text before a character
 * the field drops: the next digit must land where the caret was, not at the end.
 */
const CARET_CASES = [
  {
    what: 'a letter typed between two digits',
    keys: ['12', Key.ARROW_LEFT, 'a', '5'],
    shows: '152',
  },
  { what: 'a space typed at the start', keys: ['34', Key.HOME, ' ', '9'], shows: '934' },
  {
    what: 'a plus sign typed before the last two digits',
    keys: ['678', Key.ARROW_LEFT, Key.ARROW_LEFT, '+', '0'],
    shows: '6078',
  },
];

describe('typing into the fields', () => {
  it('follows the rule-of-three sequence up to picking A as the result', async () => {
    const { driver } = await start();
    for (const step of TYPING_SEQUENCE) {
      const index = FIELD_KEYS.indexOf(step.field);
      if (step.pressMarker) await (await markerOf(driver, step.field)).click();
      else await (await fieldInputs(driver))[index]!.sendKeys(...step.keys!);
      await expectFields(driver, step.texts, step.result, `after ${step.action}`);
    }

    // A is now the read-only result outside the tab order; D is editable again.
    const [a, , , d] = await readFields(driver);
    expect(a).toEqual({
      text: '3',
      readOnly: true,
      tabIndex: -1,
      markerTitle: 'Result Field',
    });
    expect(d).toEqual({
      text: '46.6667',
      readOnly: false,
      tabIndex: 4,
      markerTitle: 'Set as Result Field',
    });
  });

  it('cleans every keystroke, showing only digits, points and minus signs', async () => {
    const { driver } = await start();
    const [a] = await fieldInputs(driver);
    for (const { what, keys, shows } of CLEANING_CASES) {
      for (const [index, key] of [...keys].entries()) {
        await a!.sendKeys(key);
        await expectFields(driver, [shows[index]!, '', '', ''], null, `${what}: ${keys}`);
      }
      await emptyInput(a!);
      await expectFields(driver, ['', '', '', ''], null, `${what}: emptied`);
    }
  });
});

describe('the caret', () => {
  it('stays where the user typed when the field drops a character', async () => {
    const { driver } = await start();
    const [a] = await fieldInputs(driver);
    for (const { what, keys, shows } of CARET_CASES) {
      await a!.sendKeys(...keys);
      await expectFields(driver, [shows, '', '', ''], null, what);
      await emptyInput(a!);
    }
  });
});

describe('the clear button', () => {
  it('empties all fields and leaves no result field', async () => {
    const { driver } = await start();
    await solveForD(driver);
    await driver.findElement(By.css('button[title="Clear all"]')).click();

    const fields = await expectFields(driver, ['', '', '', ''], null);
    expect(fields).toEqual(
      FIELD_KEYS.map((_, index) => ({
        text: '',
        readOnly: false,
        tabIndex: index + 1,
        markerTitle: 'Set as Result Field',
      })),
    );
    expect(
      await driver.executeScript(
        `return [...document.querySelectorAll('main input')].map((input) => input.placeholder)`,
      ),
    ).toEqual(['0', '0', '0', '0']);

    // With no result field left, D takes typed text again.
    const inputs = await fieldInputs(driver);
    await inputs[1]!.sendKeys('4');
    await inputs[2]!.sendKeys('3');
    await inputs[3]!.sendKeys('6');
    await expectFields(driver, ['2', '4', '3', '6'], 'a');
  });
});

describe('the Tab key', () => {
  it('goes from A to B and C, skips the result field D, then reaches the clear button', async () => {
    const { driver } = await start();
    await solveForD(driver);
    await waitForStillPage(driver);
    await (await fieldInputs(driver))[0]!.click();
    expect(await focusedElement(driver)).toBe('input IF (A)');

    const reached: string[] = [];
    for (let press = 0; press < 3; press += 1) {
      await pressTab(driver);
      reached.push(await focusedElement(driver));
    }
    expect(reached).toEqual(['input IS (B)', 'input THEN (C)', 'button Clear all']);
  });
});
