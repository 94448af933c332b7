import { join, resolve } from 'node:path';
import type { WebDriver } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { backend } from '../support/backend';
import { waitFor, type AppSession } from '../support/harness';
import { ringColours, isColour, type ExpectedColour } from '../support/colours';
import { menuEntryKeys } from '../support/native';
import { fieldInputs, solveForD, waitForStillPage } from '../support/page_helpers';
import { sessionStarter, desktopForTests } from '../support/sessions';
import { findWindows } from '../support/windows';

// A real X window manager gives the window the keyboard focus and carries out what the menu
// asks of the window; a bare X server does neither. `make test-wm` also runs the window and
// keyboard tests on it. Keys go through the X server (xdotool), as a user's would.
const desktop = desktopForTests({ display: 'x11', windowManager: true });
const start = sessionStarter(desktop);

const x = (program: string, ...args: string[]) => desktop().run(program, args);

/** Takes the largest size out of a window's size hints, so that the window manager resizes it. */
const windowSizeHints = join(
  resolve(import.meta.dirname, '../..'),
  'build/program/host/tests/window_size_hints',
);

/** The program's window: the visible client window with its title. */
async function programWindow(): Promise<string> {
  return waitFor('the window', async () => {
    const windows = await findWindows('tavroOVAMI', { env: desktop().env });
    return windows.length === 1 ? windows[0]!.id : undefined;
  });
}

async function pressKeys(...keys: string[]): Promise<void> {
  await x('xdotool', 'key', '--delay', '150', ...keys);
}

/** The program's open menus: its shown windows other than its main one, each a menu's popup. */
async function openMenus(session: AppSession, main: string): Promise<string[]> {
  const shown = await findWindows(undefined, { pid: session.pid, env: desktop().env });
  return shown.map(({ id }) => id).filter((id) => Number(id) !== Number(main));
}

/**
 * Keys through the menu bar, each once the menus can take it: F10 and Right each wait until the
 * menu they open has shown (a popup of its own), Return and Escape until every menu has closed,
 * and Escape then until the page has the keys again. A key that came before its menu had opened
 * would go elsewhere; keys within an open menu follow each other at once. GTK 4 hands the keys
 * back to the page in an idle after the menu has closed, which runs after any key the X server
 * has sent meanwhile: that key would reach the menu bar. (Under GTK 4 the page has lost the
 * focus by the time the menu shows as a window of its own; under GTK 3 it keeps it.) After
 * Return the entry chosen may take the window away; its callers wait for what it does.
 */
async function pressMenuKeys(session: AppSession, main: string, ...keys: string[]) {
  for (const key of keys) {
    const before = await openMenus(session, main);
    await x('xdotool', 'key', key);
    if (key === 'F10' || key === 'Right') {
      await waitFor(`a menu to open after ${key}`, async () => {
        const open = await openMenus(session, main);
        return open.some((id) => !before.includes(id)) ? true : undefined;
      });
    } else if (key === 'Return' || key === 'Escape') {
      await waitFor(`the menus to close after ${key}`, async () =>
        (await openMenus(session, main)).length === 0 ? true : undefined,
      );
      if (key === 'Escape') {
        await waitFor('the page to have the keys again', async () =>
          (await session.driver.executeScript('return document.hasFocus()')) ? true : undefined,
        );
      }
    }
  }
}

/** The window's states as the window manager keeps them (_NET_WM_STATE), but focus, sorted. */
async function windowStates(window: string): Promise<string[]> {
  const line = await x('xprop', '-id', window, '_NET_WM_STATE');
  return [...line.matchAll(/_NET_WM_STATE_([A-Z_]+)/g)]
    .map((match) => match[1]!)
    .filter((state) => state !== 'FOCUSED')
    .sort();
}

async function windowSize(window: string): Promise<[number, number]> {
  const info = await x('xwininfo', '-id', window);
  return [Number(/Width: (\d+)/.exec(info)![1]), Number(/Height: (\d+)/.exec(info)![1])];
}

async function activeWindow(): Promise<number> {
  const line = await x('xprop', '-root', '_NET_ACTIVE_WINDOW');
  return Number.parseInt(/window id # (0x[0-9a-f]+)/.exec(line)?.[1] ?? '0', 16);
}

/** Waits until `probe` gives `wanted`, then checks the last value seen. */
async function expectSoon<T>(what: string, probe: () => Promise<T>, wanted: T): Promise<void> {
  let last: T | undefined;
  await waitFor(
    what,
    async () => {
      last = await probe();
      return JSON.stringify(last) === JSON.stringify(wanted) ? true : undefined;
    },
    10_000,
  ).catch(() => undefined);
  expect(last, what).toEqual(wanted);
}

/**
 * Every element that draws a ring or an outline, described as "tag.name: what", for the
 * state the page is in. Rings are 2px box shadows with no offset; outlines are any visible
 * outline style.
 */
async function drawnFocusMarks(
  driver: WebDriver,
): Promise<{ element: string; rings: string[]; outline: string }[]> {
  const marks: { element: string; boxShadow: string; outline: string }[] =
    await driver.executeScript(`
      const describe = (element) => element.tagName.toLowerCase() + ' ' +
        (element.getAttribute('aria-label') || element.title || element.textContent.trim().slice(0, 20));
      return [...document.querySelectorAll('*')].map((element) => {
        const style = getComputedStyle(element);
        const outline = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0
          ? style.outlineStyle : '';
        return { element: describe(element), boxShadow: style.boxShadow, outline };
      });`);
  return marks
    .map(({ element, boxShadow, outline }) => ({ element, rings: ringColours(boxShadow), outline }))
    .filter(({ rings, outline }) => rings.length > 0 || outline !== '');
}

const FIELD_RING: ExpectedColour = { token: 'blue-500', alpha: 0.5 };
const CLEAR_RING: ExpectedColour = { token: 'blue-500' };
const RESULT_RING: ExpectedColour = { token: 'blue-500', alpha: 0.3 };

/** What a focus state should draw: element → ring colour, or 'outline'. */
type Expected = Record<string, ExpectedColour | 'outline'>;

function expectMarks(
  marks: { element: string; rings: string[]; outline: string }[],
  expected: Expected,
  state: string,
): void {
  expect(
    marks.map((mark) => mark.element).sort(),
    `${state}: what draws a ring or outline`,
  ).toEqual(Object.keys(expected).sort());
  for (const mark of marks) {
    const wanted = expected[mark.element]!;
    if (wanted === 'outline') {
      expect(mark.rings, `${state}: ${mark.element} draws no ring`).toEqual([]);
      expect(mark.outline, `${state}: ${mark.element}`).not.toBe('');
    } else {
      expect(mark.outline, `${state}: ${mark.element} draws no outline`).toBe('');
      expect(mark.rings.length, `${state}: ${mark.element} draws one ring`).toBe(1);
      expect(isColour(mark.rings[0]!, wanted), `${state}: ${mark.element} ${mark.rings[0]}`).toBe(
        true,
      );
    }
  }
}

async function focused(driver: WebDriver): Promise<string> {
  return driver.executeScript(`
    const element = document.activeElement;
    return element.tagName.toLowerCase() + ' ' +
      (element.getAttribute('aria-label') || element.title || element.textContent.trim());`);
}

describe('under a window manager', () => {
  it('the window gets the keyboard focus when it comes up', async () => {
    const { driver } = await start();
    const window = await programWindow();
    await expectSoon('the active window', activeWindow, Number(window));
    expect(await driver.executeScript('return document.hasFocus()')).toBe(true);
  });

  it('Tab moves through the fields, the clear button and the maker link, and rings show only there', async () => {
    const { driver } = await start();
    await programWindow();
    await solveForD(driver);
    const result = 'input THEN (C)';
    await (await fieldInputs(driver))[0]!.click();
    await waitForStillPage(driver);

    const reached: string[] = [await focused(driver)];
    const marks = [await drawnFocusMarks(driver)];
    for (let press = 0; press < 4; press += 1) {
      await pressKeys('Tab');
      await waitForStillPage(driver);
      reached.push(await focused(driver));
      marks.push(await drawnFocusMarks(driver));
    }
    expect(reached).toEqual([
      'input IF (A)',
      'input IS (B)',
      result,
      'button Clear all',
      'a example.com',
    ]);
    const resultInput = 'input IS (D)';
    expectMarks(marks[0]!, { 'input IF (A)': FIELD_RING, [resultInput]: RESULT_RING }, 'A focused');
    expectMarks(marks[2]!, { [result]: FIELD_RING, [resultInput]: RESULT_RING }, 'C focused');
    expectMarks(
      marks[3]!,
      { 'button Clear all': CLEAR_RING, [resultInput]: RESULT_RING },
      'clear button focused',
    );
    expectMarks(
      marks[4]!,
      { 'a example.com': 'outline', [resultInput]: RESULT_RING },
      'maker link focused',
    );
  });

  it('hands the keys back to the field that had them when a menu closes without a choice', async () => {
    const session = await start();
    const window = await programWindow();
    const [fieldA] = await fieldInputs(session.driver);
    await fieldA!.click();
    await waitForStillPage(session.driver);
    await pressMenuKeys(session, window, 'F10', 'Escape');
    await pressKeys('7');
    await expectSoon('the digit typed after the menu', () => fieldA!.getAttribute('value'), '7');
  });

  it('cuts, pastes, undoes and selects in the fields through the Edit keys', async () => {
    const { driver } = await start();
    await programWindow();
    const [fieldA, fieldB] = await fieldInputs(driver);
    await fieldA!.click();
    await waitForStillPage(driver);
    await pressKeys('1', '2', 'ctrl+a', 'ctrl+x');
    await expectSoon('A after the cut', () => fieldA!.getAttribute('value'), '');
    await fieldB!.click();
    await pressKeys('ctrl+v');
    await expectSoon('B after the paste', () => fieldB!.getAttribute('value'), '12');
    await pressKeys('ctrl+z');
    await expectSoon('B after the undo', () => fieldB!.getAttribute('value'), '');
  });

  it('Hide and Minimize minimise the window, and it comes back when activated', async () => {
    const { driver } = await start();
    const window = await programWindow();
    for (const shortcut of ['ctrl+h', 'ctrl+m']) {
      await expectSoon('the window to be active', activeWindow, Number(window));
      await pressKeys(shortcut);
      await expectSoon(`the states after ${shortcut}`, () => windowStates(window), ['HIDDEN']);
      expect(await x('xprop', '-id', window, 'WM_STATE')).toContain('Iconic');
      await x('xdotool', 'windowactivate', '--sync', window);
      await expectSoon(`the states after restoring`, () => windowStates(window), []);
      expect(await x('xprop', '-id', window, 'WM_STATE')).toContain('Normal');
    }
    expect(await driver.executeScript('return [innerWidth, innerHeight]')).toEqual([500, 480]);
  });

  it('Zoom in the Window menu leaves the fixed-size window as it is', async () => {
    const session = await start();
    const window = await programWindow();
    const size = await windowSize(window);
    // The Window menu is the fifth: Zoom is its second entry, Minimize its first.
    await pressMenuKeys(session, window, ...menuEntryKeys(4, 1));
    await expectSoon(
      'the focus back in the page',
      () => session.driver.executeScript('return document.hasFocus()'),
      true,
    );
    // The window manager takes the program's requests in order: once Minimize has hidden the
    // window, the Zoom before it has been answered, and was refused where HIDDEN is all.
    await pressMenuKeys(session, window, ...menuEntryKeys(4, 0));
    await expectSoon('the states after Zoom, then Minimize', () => windowStates(window), [
      'HIDDEN',
    ]);
    await x('xdotool', 'windowactivate', '--sync', window);
    await expectSoon('the states after restoring', () => windowStates(window), []);
    expect(await windowSize(window)).toEqual(size);
    expect(await session.driver.executeScript('return [innerWidth, innerHeight]')).toEqual([
      500, 480,
    ]);
  });

  // GTK 4 hands the window manager its size hints again with every request it makes of it, a
  // Zoom among them, so a window of fixed size cannot be made resizable from outside there.
  it.skipIf(backend === 'gtk4')(
    'Zoom maximises a window the window manager may resize, and a second Zoom brings it back',
    async () => {
      const session = await start();
      const window = await programWindow();
      const size = await windowSize(window);
      await x(windowSizeHints, window);
      await expectSoon(
        'maximising offered',
        async () =>
          (await x('xprop', '-id', window, '_NET_WM_ALLOWED_ACTIONS')).includes('MAXIMIZE_HORZ'),
        true,
      );
      await pressMenuKeys(session, window, ...menuEntryKeys(4, 1));
      await expectSoon('the states after Zoom', () => windowStates(window), [
        'MAXIMIZED_HORZ',
        'MAXIMIZED_VERT',
      ]);
      // As wide as the screen but for the frame the window manager draws around it.
      await expectSoon(
        'the page wider than the window was',
        async () => Number(await session.driver.executeScript('return innerWidth')) > 1200,
        true,
      );
      await pressMenuKeys(session, window, ...menuEntryKeys(4, 1));
      await expectSoon('the states after the second Zoom', () => windowStates(window), []);
      await expectSoon('the size after the second Zoom', () => windowSize(window), size);
    },
  );

  it('Toggle Full Screen fills the screen and a second toggle brings the window back', async () => {
    const { driver } = await start();
    const window = await programWindow();
    const size = await windowSize(window);
    await pressKeys('F11');
    await expectSoon('the states in full screen', () => windowStates(window), ['FULLSCREEN']);
    await expectSoon('the size in full screen', () => windowSize(window), [1280, 1024]);
    await pressKeys('F11');
    await expectSoon('the states after full screen', () => windowStates(window), []);
    await expectSoon('the size after full screen', () => windowSize(window), size);
    // Fixed again: the window manager offers no resizing.
    await expectSoon(
      'resizing offered after full screen',
      async () => (await x('xprop', '-id', window, '_NET_WM_ALLOWED_ACTIONS')).includes('RESIZE'),
      false,
    );
    expect(await driver.executeScript('return [innerWidth, innerHeight]')).toEqual([500, 480]);
  });

  it('cannot be resized or maximised by the window manager', async () => {
    const { driver } = await start();
    const window = await programWindow();
    const size = await windowSize(window);
    const allowed = await x('xprop', '-id', window, '_NET_WM_ALLOWED_ACTIONS');
    expect(allowed).toContain('_NET_WM_ACTION_MOVE');
    expect(allowed).not.toContain('_NET_WM_ACTION_RESIZE');
    expect(allowed).not.toContain('_NET_WM_ACTION_MAXIMIZE');
    // Asked for another size and to maximise, the window manager keeps it as it is. It takes
    // requests in order: once it has put the window above others, it has answered the two
    // before.
    await x('xdotool', 'windowsize', window, '900', '800');
    await x('wmctrl', '-i', '-r', window, '-b', 'add,maximized_vert,maximized_horz');
    await x('wmctrl', '-i', '-r', window, '-b', 'add,above');
    await expectSoon('the states after the requests', () => windowStates(window), ['ABOVE']);
    expect(await windowSize(window)).toEqual(size);
    expect(await driver.executeScript('return [innerWidth, innerHeight]')).toEqual([500, 480]);
  });
});
