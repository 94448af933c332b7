// The automation build's main paths as an ordinary account: its own display and session bus,
// its data folders under its own home, the opener started as the account.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { asAccount } from '../support/accounts';
import {
  appIdentifier,
  openerLaunches,
  startApp,
  waitFor,
  type AppOptions,
  type AppSession,
} from '../support/harness';
import { findWindows } from '../support/windows';
import { readFields, solveForD, waitForStillPage } from '../support/page_helpers';
import { endSession } from '../support/sessions';
import {
  accountDesktop,
  loginEnv,
  newHome,
  testAccount,
  WITHOUT_FOLDER_VARIABLES,
} from './account';

const account = testAccount();
const desktop = accountDesktop(account);
const identifier = appIdentifier();

const sessions: AppSession[] = [];
afterEach(async () => {
  await Promise.all(sessions.splice(0).map(endSession));
});

/** Starts the automation build as the account, its home `home`, as from a login. */
async function start(home: string, options: AppOptions = {}): Promise<AppSession> {
  const session = await startApp({
    ...options,
    desktop: desktop(),
    dataHome: home,
    env: { ...loginEnv(account, home), ...options.env },
    wrapper: [...asAccount(account), ...WITHOUT_FOLDER_VARIABLES],
  });
  sessions.push(session);
  return session;
}

/**
 * Every file and folder under `folder`, itself included, with its owner and mode. Read once
 * the program and all it started have ended (endSession): nothing writes there any more.
 */
function ownership(folder: string): { path: string; uid: number; mode: number }[] {
  const found = [folder];
  for (let i = 0; i < found.length; i++) {
    const path = found[i]!;
    if (statSync(path).isDirectory()) {
      for (const name of readdirSync(path)) found.push(join(path, name));
    }
  }
  return found.map((path) => {
    const status = statSync(path);
    return { path, uid: status.uid, mode: status.mode & 0o777 };
  });
}

describe('the program run by an ordinary account', () => {
  it('shows its window and page, and three values give the fourth', async () => {
    const { driver } = await start(newHome(account));
    const windows = await waitFor('the window', async () => {
      const found = await findWindows('tavroOVAMI', { env: desktop().env });
      return found.length > 0 ? found : undefined;
    });
    expect(windows[0]!.width).toBe(500);
    expect(await driver.executeScript('return [window.innerWidth, window.innerHeight]')).toEqual([
      500, 480,
    ]);
    await solveForD(driver);
    expect((await readFields(driver)).map(({ text }) => text)).toEqual(['2', '4', '3', '6']);
  });

  it('keeps the look and language in its own data folder, which only it can read', async () => {
    const home = newHome(account);
    const first = await start(home);
    await waitForStillPage(first.driver);
    await first.driver.findElement(By.css('button[title="Switch to Light Mode"]')).click();
    await first.driver.findElement(By.css('footer select option[value="rm"]')).click();
    await waitForStillPage(first.driver);
    await endSession(first);

    for (const folder of [
      join(home, '.local/share', identifier),
      join(home, '.cache', identifier),
    ]) {
      const entries = ownership(folder);
      expect(entries[0], folder).toEqual({ path: folder, uid: account.uid, mode: 0o700 });
      // Everything the program and its web processes wrote is the account's own.
      expect(entries.filter(({ uid }) => uid !== account.uid)).toEqual([]);
    }
    // Its parents, made on the way, are private too.
    expect(statSync(join(home, '.local')).mode & 0o777).toBe(0o700);
    expect(statSync(join(home, '.local')).uid).toBe(account.uid);

    const second = await start(home);
    await waitForStillPage(second.driver);
    expect(
      await second.driver.executeScript(`return {
        theme: localStorage.getItem('ovami-theme'),
        language: document.querySelector('footer select').value,
        firstLabel: document.querySelector('label').textContent,
        dark: document.querySelector('main').parentElement.classList.contains('dark'),
      }`),
    ).toEqual({ theme: 'light', language: 'rm', firstLabel: 'SCHE (A)', dark: false });
  });

  it('hands the maker link to the opener, which runs as the account', async () => {
    const session = await start(newHome(account));
    // A link still fading in has no visible text yet.
    await waitForStillPage(session.driver);
    const link = await session.driver.findElement(By.css('footer a'));
    const address = `https://${await link.getText()}/tavroovami?utm_source=tavroovami&utm_medium=app`;
    await link.click();
    const launches = await waitFor('the opener to be launched', () => {
      const seen = openerLaunches(session);
      return seen.length > 0 ? seen : undefined;
    });
    expect(launches).toEqual([[address]]);
    expect(statSync(session.openerLog).uid).toBe(account.uid);
  });

  it('ends with status 0 when its window is closed', async () => {
    const session = await start(newHome(account));
    await session.driver.close();
    expect(await waitFor('the program to end', () => session.exitStatus() ?? undefined)).toBe(0);
  });
});
