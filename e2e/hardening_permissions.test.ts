import { describe, expect, it } from 'vitest';
import { By } from 'selenium-webdriver';
import { waitFor } from './harness';
import { addToPage, clickWhenReady, inPage, sessionStarter } from './host_helpers';

const startApp = sessionStarter();

// [what the page asks for, a script that asks and resolves with the outcome, the outcome]
const asked: [string, string, unknown][] = [
  [
    'the position',
    `return new Promise((done) => navigator.geolocation.getCurrentPosition(
       () => done('granted'),
       (error) => done(error.code === error.PERMISSION_DENIED ? 'denied' : 'error ' + error.code)));`,
    'denied',
  ],
  [
    'the position, watched',
    `return new Promise((done) => {
       const answer = (outcome) => {
         navigator.geolocation.clearWatch(id);
         done(outcome);
       };
       const id = navigator.geolocation.watchPosition(
         () => answer('granted'),
         (error) => answer(error.code === error.PERMISSION_DENIED ? 'denied' : 'error ' + error.code));
     });`,
    'denied',
  ],
  ['showing notifications', 'return Notification.requestPermission();', 'denied'],
  // A machine without camera or microphone refuses before the question could be asked; either
  // way the page gets no stream.
  [
    'the camera and the microphone',
    `if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) return 'unavailable';
     return navigator.mediaDevices.getUserMedia({ audio: true, video: true })
       .then(() => 'granted', () => 'refused');`,
    'refused',
  ],
];

// Requests that count only in answer to the user's click: a button runs the script.
const askedOnClick: [string, string, unknown][] = [
  [
    'reading the clipboard',
    `navigator.clipboard.readText().then(() => report('granted'),
       (error) => report(error.name === 'NotAllowedError' ? 'denied' : error.name));`,
    'denied',
  ],
];

describe('permission requests of the page', () => {
  it.each(asked)('are denied: %s', async (_, ask, outcome) => {
    const app = await startApp();
    expect(await inPage(app.driver, ask)).toEqual(outcome);
  });

  it.each(askedOnClick)('are denied even on a click: %s', async (_, ask, outcome) => {
    const app = await startApp();
    await addToPage(app.driver, '<button id="ask" type="button">ask</button>');
    await app.driver.executeScript(
      `const button = document.getElementById('ask');
       window.__outcomes = [];
       const report = (outcome) => window.__outcomes.push(outcome);
       button.addEventListener('click', () => { ${ask} });`,
    );
    await clickWhenReady(app.driver, By.id('ask'));
    const outcomes = await waitFor('the answer', async () => {
      const seen = (await app.driver.executeScript('return window.__outcomes')) as unknown[];
      return seen.length > 0 ? seen : undefined;
    });
    expect(outcomes).toEqual([outcome]);
  });
});
