import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { By, type WebDriver } from 'selenium-webdriver';
import { openerLaunches, waitFor, type AppSession } from '../support/harness';
import {
  addToPage,
  clickWhenReady,
  invokeFromPage,
  markPage,
  pageState,
  PAGE_ORIGIN,
  productPageAddress,
  settledLaunches,
} from '../support/host_helpers';
import { reusedSessionStarter } from '../support/sessions';

const startApp = reusedSessionStarter();
const makerLink = By.css('footer a');

/** The domain the maker link names; read from the document, as the link may still fade in. */
async function makerDomain(driver: WebDriver): Promise<string> {
  return (await driver.executeScript(
    'return document.querySelector("footer a").textContent',
  )) as string;
}

describe('opening addresses', () => {
  it('opens the product page once for a click on the maker link', async () => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    const domain = await makerDomain(app.driver);
    expect(domain).toBe('example.com');
    await clickWhenReady(app.driver, makerLink);
    await waitFor('the launch', () => (openerLaunches(app).length > 0 ? true : undefined));
    expect(await settledLaunches(app)).toEqual([[productPageAddress(domain)]]);
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
  });

  it('opens the product page once for each of three quick clicks', async () => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    const link = await app.driver.findElement(makerLink);
    // The version line fades in; the clicks start once the link can be seen.
    await waitFor('the maker link', async () => ((await link.isDisplayed()) ? true : undefined));
    await app.driver.actions().click(link).click(link).click(link).perform();
    await waitFor('three launches', () => (openerLaunches(app).length >= 3 ? true : undefined));
    const address = productPageAddress(await makerDomain(app.driver));
    expect(await settledLaunches(app)).toEqual([[address], [address], [address]]);
    expect(await pageState(app.driver)).toEqual({ href: PAGE_ORIGIN, mark });
  });

  it('opens clicked links that leave the page through the service, and only those', async () => {
    const app = await startApp();
    const mark = await markPage(app.driver);
    // [link markup (the element with id "target" is clicked), the launch it makes, if any]
    const cases: [string, string[] | null][] = [
      [
        '<a id="target" href="https://example.org/new" target="_blank">new</a>',
        ['https://example.org/new'],
      ],
      // The click is traced from the element under the pointer up to its link.
      [
        '<a href="https://example.org/nested" target="_blank"><span id="target">in</span></a>',
        ['https://example.org/nested'],
      ],
      ['<a id="target" href="mailto:ab" target="_blank">mail</a>', ['mailto:ab']],
      ['<a id="target" href="tel:0441234567" target="_blank">call</a>', ['tel:0441234567']],
      // A link that the user follows out of the page goes to the browser too.
      ['<a id="target" href="https://example.org/same">same</a>', ['https://example.org/same']],
      // Refused by the open pattern: nothing is launched and the page stays.
      ['<a id="target" href="https://-ab" target="_blank">dash</a>', null],
      ['<a id="target" href="tel:+41441234567" target="_blank">plus</a>', null],
      ['<a id="target" href="ftp://ab/x" target="_blank">ftp</a>', null],
      // A link to the page itself in a new browsing context opens nothing anywhere.
      [`<a id="target" href="${PAGE_ORIGIN}/other" target="_blank">self</a>`, null],
      ['<span id="target">no link</span>', null],
    ];
    const seen: [string, string[][], boolean][] = [];
    let launchesBefore = 0;
    for (const [markup, launch] of cases) {
      await addToPage(app.driver, markup);
      await clickWhenReady(app.driver, By.id('target'));
      // A launch that is due is waited for; the barrier then shows that nothing else follows.
      if (launch) {
        await waitFor('the launch', () =>
          openerLaunches(app).length > launchesBefore ? true : undefined,
        );
      }
      const launches = await settledLaunches(app);
      const state = await pageState(app.driver);
      seen.push([
        markup,
        launches.slice(launchesBefore),
        state.href === PAGE_ORIGIN && state.mark === mark,
      ]);
      launchesBefore = launches.length;
      await app.driver.executeScript('document.getElementById("target").closest("div").remove()');
    }
    expect(seen).toEqual(cases.map(([markup, launch]) => [markup, launch ? [launch] : [], true]));
    expect((await app.driver.getAllWindowHandles()).length).toBe(1);
  });

  // Arguments end at the first NUL: the opener would get another address than the one checked.
  it('refuses an address holding a NUL and launches nothing', async () => {
    const app = await startApp();
    expect(
      await invokeFromPage(app.driver, 'plugin:shell|open', { path: 'https://ab\u0000.evil' }),
    ).toEqual({
      rejected:
        'invalid args `path` for command `open`: the address holds a NUL character, so it ' +
        'cannot be handed to the opener whole',
    });
    expect(await settledLaunches(app)).toEqual([]);
  });
});

// The tests of a file share one program, whose opener's log is emptied between them: what one
// test opened never shows in the next one's log, even when its launch was still on the way.
describe('opening addresses in tests one after another', () => {
  const late = [1, 2, 3, 4, 5, 6].map((n) => `https://example.org/late-${n}`);
  // Each launch also records its environment, in a file that is never emptied.
  const launchesEver = (app: AppSession) =>
    readFileSync(`${app.openerLog}.environment`, 'utf8').split('\n').length - 1;
  let launchedBefore = 0;

  it('opens an address, and more as the page is left', async () => {
    const app = await startApp();
    expect(await invokeFromPage(app.driver, 'plugin:shell|open', { path: late[0] })).toEqual({
      resolved: null,
    });
    await waitFor('the launch', () => (openerLaunches(app).length > 0 ? true : undefined));
    expect(await settledLaunches(app)).toEqual([[late[0]]]);
    launchedBefore = launchesEver(app);
    // Sent as the next test's start replaces the page, so that the launches are still on the
    // host's workers or running while the program is made ready for it.
    await app.driver.executeScript(
      `const addresses = arguments[0];
       addEventListener('pagehide', () => {
         for (const path of addresses) {
           window.__HOST_INTERNALS__.invoke('plugin:shell|open', { path });
         }
       });`,
      late.slice(1),
    );
  });

  it('starts with nothing the test before launched, once all of it was launched', async () => {
    const app = await startApp();
    // Every one of them was launched, and none after the log was emptied.
    const log = await settledLaunches(app);
    expect({ log, launched: launchesEver(app) - launchedBefore }).toEqual({
      log: [],
      launched: late.length - 1,
    });
  });
});
