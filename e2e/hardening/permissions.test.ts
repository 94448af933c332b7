import { afterEach, describe, expect, it } from 'vitest';
import { By } from 'selenium-webdriver';
import { releaseBinary, waitFor } from '../support/harness';
import { addToPage, clickWhenReady, inPage } from '../support/host_helpers';
import { reusedSessionStarter, sessionStarter } from '../support/sessions';
import { launch, pageScriptModule, pageScriptModuleLoads, type NativeRun } from '../support/native';

const startApp = reusedSessionStarter();
// The engine remembers what it saw refused for as long as the program runs, whatever page it
// loads: a test that reads that memory has a program of its own.
const startFreshApp = sessionStarter();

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

// What navigator.permissions.query answers. The host answers every query "denied", as every
// request is refused. The engine hides a refusal the page has not yet met, and tells it "prompt"
// until a request of its own was refused; from then on it passes the host's answer on. Never
// "granted", and "denied" once the page has been refused: without the host's answer the query
// would say "prompt" for good, as if a request could still succeed.
const queried = ['geolocation', 'notifications', 'camera', 'microphone'];

describe('permission queries of the page', () => {
  it('answer prompt until a request was refused, then denied, never granted', async () => {
    const app = await startFreshApp();
    const [before, after] = await inPage<[string[], string[]]>(
      app.driver,
      `const state = (name) => navigator.permissions.query({ name })
         .then((status) => status.state, (error) => error.name);
       const before = await Promise.all(args[0].map(state));
       await new Promise((done) => navigator.geolocation.getCurrentPosition(done, done));
       return [before, await Promise.all(args[0].map(state))];`,
      queried,
    );
    expect(before).toEqual(queried.map(() => 'prompt'));
    // Only the refused one is told.
    expect(after).toEqual(queried.map((name) => (name === 'geolocation' ? 'denied' : 'prompt')));
  });
});

// Under WebDriver the driver's own session answers camera and microphone requests before the
// program is asked, so this runs the shipped build directly, with WebKit's fake devices turned
// on from outside: the request then reaches the host, which must refuse it. (Without devices
// WebKit answers "NotFoundError" without asking anyone.)
describe('a camera and microphone request of the shipped page', () => {
  let app: NativeRun | null = null;
  afterEach(async () => {
    await app?.stop();
    app = null;
  });

  it.skipIf(!pageScriptModuleLoads)('reaches the host, which refuses it', async () => {
    app = launch(releaseBinary, {
      env: {
        GTK_MODULES: pageScriptModule,
        PAGE_FAKE_DEVICES: '1',
        PAGE_SCRIPT: `const kinds = (await navigator.mediaDevices.enumerateDevices()).map((d) => d.kind);
          const outcome = await navigator.mediaDevices.getUserMedia({ audio: true, video: true })
            .then((stream) => {
              stream.getTracks().forEach((track) => track.stop());
              return 'granted';
            }, (error) => error.name);
          const states = await Promise.all(['camera', 'microphone'].map((name) =>
            navigator.permissions.query({ name }).then((status) => status.state)));
          return [kinds.includes('audioinput') && kinds.includes('videoinput'), outcome, ...states];`,
      },
    });
    const result = await waitFor(
      'the script in the page',
      () =>
        app!
          .output()
          .split('\n')
          .find((line) => /^page-script-(result|failed) /.test(line)),
      30_000,
    );
    // Refused, and the page is told so when it asks again.
    expect(result).toBe('page-script-result [true,"NotAllowedError","denied","denied"]');
  });
});
