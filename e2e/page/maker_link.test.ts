import { By } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { openerLaunches, waitFor } from '../support/harness';
import { fieldInputs, readFields, solveForD } from '../support/page_helpers';
import { sessionStarter } from '../support/sessions';

const start = sessionStarter();

describe('the maker link', () => {
  it('asks the host to open the product page and leaves the page as it was', async () => {
    const session = await start();
    const { driver } = session;
    await solveForD(driver);
    // The click comes while a field has the keyboard focus.
    await (await fieldInputs(driver))[1]!.click();
    const link = await driver.findElement(By.css('footer a'));
    const address = `https://${await link.getText()}/tavroovami?utm_source=tavroovami&utm_medium=app`;
    const fieldsBefore = await readFields(driver);
    const pageBefore = await driver.getCurrentUrl();
    expect(pageBefore).toMatch(/^apphost:\/\/localhost\/?$/);

    await link.click();
    // The opener's launch shows that the click has been handled all the way through.
    const launches = await waitFor('the opener to be launched', () => {
      const seen = openerLaunches(session);
      return seen.length > 0 ? seen : undefined;
    });

    expect(launches).toEqual([[address]]);
    expect(await driver.getCurrentUrl()).toBe(pageBefore);
    expect(await readFields(driver)).toEqual(fieldsBefore);
    expect(await driver.executeScript('return history.length')).toBe(1);
  });
});
