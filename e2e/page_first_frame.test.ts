// The entry document carries the screen for a first run (dark, English), so the first frame needs
// no script. What the window shows before the script runs is the document without it: loaded here
// into a frame of the page's origin, which shares the page's saved preferences.

import { describe, expect, it } from 'vitest';
import { waitFor } from './harness';
import { inPage } from './host_helpers';
import { isColour, type ExpectedColour } from './colours';
import { sessionStarter } from './sessions';

const start = sessionStarter();

interface FirstFrame {
  rootVisibility: string;
  bodyBackground: string;
  wrapperClass: string | null;
  heading: string | null;
  firstLabel: string | null;
}

const WITHOUT_SCRIPT = `
  const html = await (await fetch('/')).text();
  // A frame without an address shares the page's origin and address; the document is written
  // into it, as the web view would read it, only without the page's script.
  const frame = document.createElement('iframe');
  document.body.appendChild(frame);
  frame.contentDocument.open();
  frame.contentDocument.write(html.replace(/<script type="module"[^>]*><\\/script>/, ''));
  frame.contentDocument.close();
  // The stylesheet has been applied once the body has lost its scroll bars to it.
  const styled = () => frame.contentWindow.getComputedStyle(frame.contentDocument.body).overflow === 'hidden';
  for (let waited = 0; !styled(); waited += 50) {
    if (waited > 10000) throw new Error('the stylesheet was not applied');
    await new Promise((done) => setTimeout(done, 50));
  }
  const inside = frame.contentDocument;
  const style = (element) => frame.contentWindow.getComputedStyle(element);
  const root = inside.getElementById('root');
  return {
    rootVisibility: style(root).visibility,
    bodyBackground: style(inside.body).backgroundColor,
    wrapperClass: root.firstElementChild?.getAttribute('class') ?? null,
    heading: inside.querySelector('h1')?.textContent ?? null,
    firstLabel: inside.querySelector('label')?.textContent ?? null,
  };`;

const PAGE_DARK: ExpectedColour = { token: 'page-dark' };
const WHITE: ExpectedColour = { token: 'white' };

const CASES: {
  saved: Record<string, string>;
  shown: 'the written screen' | 'nothing';
  background: ExpectedColour;
}[] = [
  { saved: {}, shown: 'the written screen', background: PAGE_DARK },
  {
    saved: { 'ovami-theme': 'dark', 'ovami-lang': 'en' },
    shown: 'the written screen',
    background: PAGE_DARK,
  },
  { saved: { 'ovami-theme': 'light' }, shown: 'nothing', background: WHITE },
  { saved: { 'ovami-lang': 'de' }, shown: 'nothing', background: PAGE_DARK },
  { saved: { 'ovami-theme': 'light', 'ovami-lang': 'rm' }, shown: 'nothing', background: WHITE },
];

describe('the first frame, before the script runs', () => {
  it.each(CASES)('with $saved saved shows $shown', async ({ saved, shown, background }) => {
    const { driver } = await start();
    // The running page saves its own start first; only then are the preferences set here.
    await waitFor('the page to save its start', async () =>
      (await driver.executeScript("return localStorage.getItem('ovami-theme')")) === null
        ? undefined
        : true,
    );
    await driver.executeScript(
      'localStorage.clear(); for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);',
      saved,
    );
    const frame = await inPage<FirstFrame>(driver, WITHOUT_SCRIPT);

    // The screen is written for the dark look and English in every case; what differs is
    // whether it may show.
    expect(frame).toMatchObject({
      wrapperClass: 'dark',
      heading: 'tavroOVAMI',
      firstLabel: 'IF (A)',
    });
    expect(frame.rootVisibility).toBe(shown === 'nothing' ? 'hidden' : 'visible');
    expect(isColour(frame.bodyBackground, background), frame.bodyBackground).toBe(true);
  });
});
