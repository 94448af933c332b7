// Nothing the user does before the page has settled is lost: the document holds nothing that
// takes input until the page's script has drawn the screen, so whatever WebDriver reaches first
// is already the live screen.
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { waitFor } from '../support/harness';
import { expectFields } from '../support/page_helpers';
import { sessionStarter } from '../support/sessions';

const start = sessionStarter();

/** The four inputs, taken the moment they exist, polling faster than the harness's wait. */
async function firstInputs(driver: WebDriver): Promise<WebElement[]> {
  return waitFor('the first input to appear', async () => {
    const inputs = await driver.findElements(By.css('main input'));
    return inputs.length === 4 ? inputs : undefined;
  });
}

describe('input at the earliest moment', () => {
  it('solves what is typed the moment the fields exist, and keeps it after later edits', async () => {
    const { driver } = await start({ early: true });
    const [a, b, c] = await firstInputs(driver);
    await a!.sendKeys('2');
    await b!.sendKeys('4');
    await c!.sendKeys('3');
    await expectFields(driver, ['2', '4', '3', '6'], 'd');
    // A later edit elsewhere re-renders the screen; the early texts must survive it.
    await c!.sendKeys('5');
    await expectFields(driver, ['2', '4', '35', '70'], 'd');
  });

  it('keeps a look and a language picked the moment the controls exist', async () => {
    const { driver } = await start({ early: true });
    const theme = await waitFor('the theme button', () =>
      driver.findElement(By.css('button[title="Switch to Light Mode"]')),
    );
    await theme.click();
    await driver.findElement(By.css('footer select option[value="it"]')).click();
    const [a] = await firstInputs(driver);
    await a!.sendKeys('7');
    await expectFields(driver, ['7', '', '', ''], null);
    expect(
      await driver.executeScript(`return {
        wrapper: document.querySelector('main').parentElement.className,
        language: document.querySelector('footer select').value,
        firstLabel: document.querySelector('label').textContent,
        storage: { ...localStorage },
      }`),
    ).toEqual({
      wrapper: '',
      language: 'it',
      firstLabel: 'SE (A)',
      storage: { 'ovami-theme': 'light', 'ovami-lang': 'it' },
    });
  });
});
