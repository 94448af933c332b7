// Not in the GTK 4 lane (make test-gtk4): GTK 4.8, Debian 12's, cannot plug the web process's
// accessible tree into the window's (WebKitGTK 6.0 does that through the AT-SPI socket of a newer
// GTK 4), so a screen reader finds the GTK 4 window's menu bar but none of the page; nor do the
// menu bar's items offer an action that opens their menus.
import { By } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { waitFor } from '../support/harness';
import { expectFields, fieldInputs, solveForD, waitForStillPage } from '../support/page_helpers';
import { sessionStarter, desktopForTests } from '../support/sessions';
import { captureWindow, comparePictures, redrawWholeView } from '../support/pictures';
import { shownWindow } from '../support/windows';
import {
  accessibleTree,
  listenToTextChanges,
  type AccessibleNode,
} from '../support/accessibility_reader';

// The page and the menu as a screen reader meets them: through the accessibility bus (AT-SPI),
// read by Debian's pyatspi, with the web process in its sandbox as always. The desktop starts
// its own session and accessibility buses and ends them after the tests.
const desktop = desktopForTests({ display: 'x11', accessibility: true });
const start = sessionStarter(desktop);

/** The names of the nodes of one role, in tree order. */
function named(nodes: AccessibleNode[], role: string): string[] {
  return nodes.filter((node) => node.role === role).map((node) => node.name);
}

// Roles a listener acts on: each needs a name to be told apart and an action to be used.
const CONTROL_ROLES = ['push button', 'toggle button', 'link', 'combo box', 'menu item'];

const MENU_ITEMS = [
  'About tavroOVAMI',
  'Hide tavroOVAMI',
  'Quit tavroOVAMI',
  'Close Window',
  'Undo',
  'Redo',
  'Cut',
  'Copy',
  'Paste',
  'Select All',
  'Toggle Full Screen',
  'Minimize',
  'Zoom',
  'Close Window',
];

const LANGUAGES = [
  {
    language: 'en',
    fields: ['IF (A)', 'IS (B)', 'THEN (C)', 'IS (D)'],
    clear: 'Clear all',
  },
  {
    language: 'de',
    fields: ['WENN (A)', 'IST (B)', 'DANN (C)', 'IST (D)'],
    clear: 'Alles löschen',
  },
];

describe('through the accessibility bus', () => {
  it.each(LANGUAGES)(
    'the page and the menu name every control in $language',
    async ({ language, fields, clear }) => {
      const { driver } = await start();
      if (language !== 'en') {
        await driver.findElement(By.css(`footer select option[value="${language}"]`)).click();
      }
      await solveForD(driver);
      await waitForStillPage(driver);
      const nodes = await waitFor('the page in the accessible tree', async () => {
        const tree = await accessibleTree(desktop());
        return named(tree, 'entry').join() === fields.join() ? tree : undefined;
      }).catch(async () => accessibleTree(desktop()));

      expect(named(nodes, 'heading')).toEqual(['tavroOVAMI']);
      expect(named(nodes, 'entry')).toEqual(fields);
      // The result is readable where it is shown: D holds the worked-out value.
      expect(nodes.filter((node) => node.role === 'entry').map((node) => node.text)).toEqual([
        '2',
        '4',
        '3',
        '6',
      ]);
      // Each marker says which field it is for; D's says it is the result.
      expect(named(nodes, 'push button')).toEqual([
        clear,
        ...fields.slice(0, 3).map((label) => `${label}: Set as Result Field`),
        `${fields[3]}: Result Field`,
        'Switch to Light Mode',
      ]);
      expect(named(nodes, 'link')).toEqual(['example.com']);
      expect(named(nodes, 'combo box')).toEqual(['Language']);
      // The host's menu keeps its English texts whatever the page's language.
      expect(named(nodes, 'menu')).toEqual(
        expect.arrayContaining(['tavroOVAMI', 'File', 'Edit', 'View', 'Window', 'Help']),
      );
      // The language choice's options, then the menu's entries.
      expect(named(nodes, 'menu item')).toEqual([
        ...['EN', 'DE', 'FR', 'IT', 'RM', 'RO'],
        ...MENU_ITEMS,
      ]);

      const unusable = nodes
        .filter((node) => CONTROL_ROLES.includes(node.role))
        .filter((node) => node.name.trim() === '' || node.actions.length === 0)
        .map((node) => `${node.role} "${node.name}" (actions: ${node.actions.join(', ')})`);
      expect(unusable).toEqual([]);
    },
  );

  it('lets a listener hear of a new result, and keeps a polite announcement of it that draws nothing', async () => {
    // A screen reader runs before the program starts. (With the web process sandboxed, one
    // that starts listening later hears nothing of the page: the sandbox's bus filter keeps
    // the news of the new listener from the web process.)
    const listener = await listenToTextChanges(desktop());
    try {
      const { driver } = await start();
      await solveForD(driver);
      const [, , c] = await fieldInputs(driver);
      await c!.sendKeys('5');
      await expectFields(driver, ['2', '4', '35', '70'], 'd');
      await waitFor('the new result to be heard', () =>
        listener.heard().some((event) => event.inserted === '70') ? true : undefined,
      ).catch(() => undefined);
      const resultChanges = listener
        .heard()
        .filter((event) => event.role === 'entry' && event.name === 'IS (D)')
        .map((event) => event.inserted);
      expect(resultChanges).toEqual(expect.arrayContaining(['6', '70']));

      // Screen readers leave text changes of a field without focus unsaid; the polite live
      // region says the result after whatever is being said.
      const nodes = await accessibleTree(desktop());
      const liveRegions = nodes.filter((node) => node.live !== null && node.role === 'status bar');
      expect(liveRegions.map((node) => [node.live, node.text])).toEqual([['polite', 'IS (D) 70']]);

      // It is for the ear only: the window looks the same without it.
      await waitForStillPage(driver);
      const window = await shownWindow('tavroOVAMI', desktop().env);
      await redrawWholeView(driver);
      const withRegion = await captureWindow(window!, desktop().env);
      await driver.executeScript(
        `document.querySelector('[aria-live="polite"]').style.display = 'none'`,
      );
      await redrawWholeView(driver);
      const withoutRegion = await captureWindow(window!, desktop().env);
      expect(comparePictures(withRegion, withoutRegion, 0)).toMatchObject({
        sameSize: true,
        differing: 0,
      });
    } finally {
      await listener.stop();
    }
  });
});
