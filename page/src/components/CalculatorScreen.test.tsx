// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PRODUCT_PAGE_ADDRESS } from '../product';
import { unhandledRejectionsOf } from '../../tests/unhandledRejections';
import { CalculatorScreen } from './CalculatorScreen';

function fieldInputs() {
  return screen.getAllByRole('textbox') as HTMLInputElement[];
}

function texts() {
  return fieldInputs().map((input) => input.value);
}

function markerOf(input: HTMLInputElement) {
  return input.parentElement!.querySelector('button')!;
}

function type(index: number, text: string) {
  fireEvent.input(fieldInputs()[index]!, { target: { value: text } });
}

function themeWrapper(container: Element) {
  return container.firstElementChild as HTMLElement;
}

/** Fills A, B and C so that D becomes the result field showing 6. */
function solveForD() {
  type(0, '2');
  type(1, '4');
  type(2, '3');
  expect(texts()).toEqual(['2', '4', '3', '6']);
}

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__HOST_INTERNALS__;
});

describe('CalculatorScreen at start', () => {
  it('detects the browser language, starts dark and saves both, language first', () => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('de-CH');
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const { container } = render(<CalculatorScreen />);

    expect(screen.getByText('WENN (A)')).toBeTruthy();
    expect(screen.getByText('Dreisatzrechner')).toBeTruthy();
    expect(themeWrapper(container).className).toBe('dark');
    expect(setItem.mock.calls).toEqual([
      ['ovami-lang', 'de'],
      ['ovami-theme', 'dark'],
    ]);
  });

  it('prefers an exact stored language and reads any stored theme but "dark" as light', () => {
    localStorage.setItem('ovami-lang', 'ro');
    localStorage.setItem('ovami-theme', 'Dark');
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('de-CH');
    const { container } = render(<CalculatorScreen />);

    expect(screen.getByText('Calculator regula de trei')).toBeTruthy();
    expect(themeWrapper(container).hasAttribute('class')).toBe(false);
    expect(localStorage.getItem('ovami-theme')).toBe('light');
    expect(localStorage.getItem('ovami-lang')).toBe('ro');
  });

  it('overwrites a stored language that is not an exact code with the detected one', () => {
    localStorage.setItem('ovami-lang', 'DE');
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('es-ES');
    render(<CalculatorScreen />);
    expect(screen.getByText('IF (A)')).toBeTruthy();
    expect(localStorage.getItem('ovami-lang')).toBe('en');
  });

  it('shows empty editable fields, the version line and the maker domain', () => {
    render(<CalculatorScreen />);
    expect(texts()).toEqual(['', '', '', '']);
    for (const input of fieldInputs()) {
      expect(input.readOnly).toBe(false);
      expect(input.placeholder).toBe('0');
      expect(input.inputMode).toBe('decimal');
    }
    const link = screen.getByRole('link');
    expect(link.textContent).toBe('example.com');
    expect(link.parentElement!.textContent).toBe(`Version ${__APP_VERSION__} by example.com`);
    expect(link.getAttribute('href')).toBe('#');
  });
});

describe('CalculatorScreen fields', () => {
  it('shows only the cleaned text of an edit', () => {
    render(<CalculatorScreen />);
    type(0, '3a');
    expect(fieldInputs()[0]!.value).toBe('3');
    type(0, '3,');
    expect(fieldInputs()[0]!.value).toBe('3.');
    type(1, '1.2.3.4');
    expect(fieldInputs()[1]!.value).toBe('1.2.3');
  });

  // What the field held, the text after a keystroke or paste with the caret at `caret`, and
  // where the caret stands once the field has dropped what it does not take.
  it.each([
    { holds: '12', becomes: '1a2', caret: 2, shows: '12', caretAfter: 1 },
    { holds: '35', becomes: 'x135', caret: 2, shows: '135', caretAfter: 1 },
    { holds: '17', becomes: '1 000 7', caret: 6, shows: '10007', caretAfter: 4 },
    { holds: '12', becomes: '1,2', caret: 2, shows: '1.2', caretAfter: 2 },
  ])(
    'keeps the caret after what was typed when $becomes shows as $shows',
    ({ holds, becomes, caret, shows, caretAfter }) => {
      render(<CalculatorScreen />);
      type(0, holds);
      const input = fieldInputs()[0]!;
      input.value = becomes;
      input.setSelectionRange(caret, caret);
      fireEvent.input(input);
      expect(input.value).toBe(shows);
      expect([input.selectionStart, input.selectionEnd]).toEqual([caretAfter, caretAfter]);
    },
  );

  it('makes the computed field a read-only result outside the tab order', () => {
    render(<CalculatorScreen />);
    solveForD();
    const [a, b, c, d] = fieldInputs();
    expect([a, b, c, d].map((input) => input!.tabIndex)).toEqual([1, 2, 3, -1]);
    expect(d!.readOnly).toBe(true);
    expect(markerOf(d!).title).toBe('Result Field');
    expect(markerOf(a!).title).toBe('Set as Result Field');
    expect(screen.getByRole('button', { name: 'Clear all' }).tabIndex).toBe(5);
  });

  it('keeps every other control out of the tab order', () => {
    render(<CalculatorScreen />);
    for (const input of fieldInputs()) expect(markerOf(input).tabIndex).toBe(-1);
    expect(screen.getByRole('button', { name: 'Switch to Light Mode' }).tabIndex).toBe(-1);
    expect(screen.getByRole('combobox', { name: 'Language' }).tabIndex).toBe(-1);
    expect(screen.getByRole('link').hasAttribute('tabindex')).toBe(false);
  });

  it('follows the typing sequence through result changes and a marker press', () => {
    render(<CalculatorScreen />);
    solveForD();
    type(2, '35');
    expect(texts()).toEqual(['2', '4', '35', '70']);
    type(0, '');
    expect(texts()).toEqual(['', '4', '35', '0']);
    type(0, '3');
    expect(texts()).toEqual(['3', '4', '35', '46.6667']);

    fireEvent.click(markerOf(fieldInputs()[0]!));
    const [a, , , d] = fieldInputs();
    expect(texts()).toEqual(['3', '4', '35', '46.6667']);
    expect(a!.readOnly).toBe(true);
    expect(a!.tabIndex).toBe(-1);
    expect(d!.readOnly).toBe(false);
    expect(d!.tabIndex).toBe(4);
  });

  it('puts 0 into a picked result field whose inputs are not all usable', () => {
    render(<CalculatorScreen />);
    type(0, '2');
    type(1, '4');
    fireEvent.click(markerOf(fieldInputs()[1]!));
    expect(texts()).toEqual(['2', '0', '', '']);
    expect(fieldInputs()[1]!.readOnly).toBe(true);
  });

  it('clears all fields and the result choice, keeping theme and language', () => {
    const { container } = render(<CalculatorScreen />);
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'fr' } });
    solveForD();
    fireEvent.click(screen.getByRole('button', { name: 'Tout effacer' }));

    expect(texts()).toEqual(['', '', '', '']);
    for (const input of fieldInputs()) {
      expect(input.readOnly).toBe(false);
      expect(markerOf(input).title).toBe('Set as Result Field');
    }
    expect(screen.getByText('SI (A)')).toBeTruthy();
    expect(themeWrapper(container).className).toBe('dark');
    // With no result field left, three values again pick one automatically.
    type(1, '4');
    type(2, '3');
    type(3, '6');
    expect(texts()).toEqual(['2', '4', '3', '6']);
    expect(fieldInputs()[0]!.readOnly).toBe(true);
  });
});

describe('CalculatorScreen result announcement', () => {
  function liveRegion() {
    return screen.getByRole('status');
  }

  it('says the result field and its value politely, in the chosen language', () => {
    render(<CalculatorScreen />);
    expect(liveRegion().getAttribute('aria-live')).toBe('polite');
    expect(liveRegion().className).toBe('sr-only');
    expect(liveRegion().textContent).toBe('');

    solveForD();
    expect(liveRegion().textContent).toBe('IS (D) 6');
    type(2, '35');
    expect(liveRegion().textContent).toBe('IS (D) 70');
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'de' } });
    expect(liveRegion().textContent).toBe('IST (D) 70');
  });

  it('says nothing of a picked result field that stays empty', () => {
    render(<CalculatorScreen />);
    fireEvent.click(markerOf(fieldInputs()[3]!));
    expect(fieldInputs()[3]!.readOnly).toBe(true);
    expect(texts()).toEqual(['', '', '', '']);
    expect(liveRegion().textContent).toBe('');
    solveForD();
    expect(liveRegion().textContent).toBe('IS (D) 6');
  });

  it('falls silent when the fields are cleared or the result is empty', () => {
    render(<CalculatorScreen />);
    solveForD();
    fireEvent.click(screen.getByTitle('Clear all'));
    expect(liveRegion().textContent).toBe('');
    type(0, '2');
    type(1, '4');
    type(2, '3');
    type(0, '');
    // A picked result field whose inputs are not all usable shows 0, which is said.
    expect(texts()[3]).toBe('0');
    expect(liveRegion().textContent).toBe('IS (D) 0');
  });
});

describe('CalculatorScreen theme and language', () => {
  it('switches the theme without touching the fields, and saves it', () => {
    const { container } = render(<CalculatorScreen />);
    solveForD();
    fireEvent.click(screen.getByRole('button', { name: 'Switch to Light Mode' }));

    expect(themeWrapper(container).hasAttribute('class')).toBe(false);
    expect(screen.getByRole('button', { name: 'Switch to Dark Mode' }).title).toBe(
      'Switch to Dark Mode',
    );
    expect(localStorage.getItem('ovami-theme')).toBe('light');
    expect(texts()).toEqual(['2', '4', '3', '6']);
    expect(fieldInputs()[3]!.readOnly).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Switch to Dark Mode' }));
    expect(themeWrapper(container).className).toBe('dark');
    expect(localStorage.getItem('ovami-theme')).toBe('dark');
  });

  it('starts and switches with no storage at all, as where the page may not use it', () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('it-IT');
    const { container } = render(<CalculatorScreen />);

    expect(screen.getByText('SE (A)')).toBeTruthy();
    expect(themeWrapper(container).className).toBe('dark');
    solveForD();
    fireEvent.click(screen.getByRole('button', { name: 'Switch to Light Mode' }));
    fireEvent.change(screen.getByRole('combobox', { name: 'Language' }), {
      target: { value: 'fr' },
    });
    expect(themeWrapper(container).hasAttribute('class')).toBe(false);
    expect(screen.getByText('SI (A)')).toBeTruthy();
    expect(texts()).toEqual(['2', '4', '3', '6']);
  });

  it('keeps switching theme and language when storage refuses every write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const { container } = render(<CalculatorScreen />);
    solveForD();
    fireEvent.click(screen.getByRole('button', { name: 'Switch to Light Mode' }));
    fireEvent.change(screen.getByRole('combobox', { name: 'Language' }), {
      target: { value: 'de' },
    });

    expect(themeWrapper(container).hasAttribute('class')).toBe(false);
    expect(screen.getByText('WENN (A)')).toBeTruthy();
    expect(texts()).toEqual(['2', '4', '3', '6']);
    expect(localStorage.length).toBe(0);
  });

  it('switches the language without touching the fields, and saves it', () => {
    render(<CalculatorScreen />);
    solveForD();
    const choice = screen.getByRole('combobox', { name: 'Language' }) as HTMLSelectElement;
    expect([...choice.options].map((option) => [option.value, option.text])).toEqual([
      ['en', 'EN'],
      ['de', 'DE'],
      ['fr', 'FR'],
      ['it', 'IT'],
      ['rm', 'RM'],
      ['ro', 'RO'],
    ]);
    fireEvent.change(choice, { target: { value: 'rm' } });

    const labels = [...document.querySelectorAll('label')].map((label) => label.textContent);
    expect(labels).toEqual(['SCHE (A)', '\u00c8 (B)', 'LURA (C)', '\u00c8 (D)']);
    expect(screen.getByText('Calculader da la regla da trais')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Stizzar tut' }).title).toBe('Stizzar tut');
    expect(screen.getByRole('button', { name: 'Switch to Light Mode' })).toBeTruthy();
    expect(markerOf(fieldInputs()[0]!).title).toBe('Set as Result Field');
    expect(fieldInputs()[0]!.getAttribute('aria-label')).toBe('SCHE (A)');
    expect(localStorage.getItem('ovami-lang')).toBe('rm');
    expect(texts()).toEqual(['2', '4', '3', '6']);
    expect(fieldInputs()[3]!.readOnly).toBe(true);
    expect(document.documentElement.lang).not.toBe('rm');
  });
});

describe('CalculatorScreen texts', () => {
  // The screen's texts in each language, as written for translators and users alike.
  it.each([
    ['en', ['IF (A)', 'IS (B)', 'THEN (C)', 'IS (D)'], 'Rule of Three Calculator', 'Clear all'],
    ['de', ['WENN (A)', 'IST (B)', 'DANN (C)', 'IST (D)'], 'Dreisatzrechner', 'Alles l\u00f6schen'],
    [
      'fr',
      ['SI (A)', 'EST (B)', 'ALORS (C)', 'EST (D)'],
      'Calculatrice de r\u00e8gle de trois',
      'Tout effacer',
    ],
    [
      'it',
      ['SE (A)', '\u00c8 (B)', 'ALLORA (C)', '\u00c8 (D)'],
      'Calcolatrice della regola del tre',
      'Cancella tutto',
    ],
    [
      'rm',
      ['SCHE (A)', '\u00c8 (B)', 'LURA (C)', '\u00c8 (D)'],
      'Calculader da la regla da trais',
      'Stizzar tut',
    ],
    [
      'ro',
      ['DAC\u0102 (A)', 'ESTE (B)', 'ATUNCI (C)', 'ESTE (D)'],
      'Calculator regula de trei',
      '\u0218terge tot',
    ],
  ])('shows the labels, subtitle and clear tooltip of %s', (language, labels, subtitle, clear) => {
    localStorage.setItem('ovami-lang', language);
    const { container } = render(<CalculatorScreen />);
    expect([...container.querySelectorAll('label')].map((label) => label.textContent)).toEqual(
      labels,
    );
    expect(container.querySelector('h1 + p')!.textContent).toBe(subtitle);
    const clearButton = container.querySelector('button[tabindex="5"]') as HTMLButtonElement;
    expect(clearButton.title).toBe(clear);
    expect(screen.getByRole('button', { name: clear })).toBe(clearButton);
  });
});

describe('CalculatorScreen result markers', () => {
  // The field labels each marker's accessible name carries, in every language of the screen.
  it.each([
    ['en', ['IF (A)', 'IS (B)', 'THEN (C)', 'IS (D)']],
    ['de', ['WENN (A)', 'IST (B)', 'DANN (C)', 'IST (D)']],
    ['fr', ['SI (A)', 'EST (B)', 'ALORS (C)', 'EST (D)']],
    ['it', ['SE (A)', '\u00c8 (B)', 'ALLORA (C)', '\u00c8 (D)']],
    ['rm', ['SCHE (A)', '\u00c8 (B)', 'LURA (C)', '\u00c8 (D)']],
    ['ro', ['DAC\u0102 (A)', 'ESTE (B)', 'ATUNCI (C)', 'ESTE (D)']],
  ])('name the field each one sets in %s, beside the unchanged tooltip', (language, labels) => {
    localStorage.setItem('ovami-lang', language);
    render(<CalculatorScreen />);
    solveForD();
    const markers = fieldInputs().map(markerOf);
    expect(markers.map((marker) => [marker.getAttribute('aria-label'), marker.title])).toEqual([
      [`${labels[0]}: Set as Result Field`, 'Set as Result Field'],
      [`${labels[1]}: Set as Result Field`, 'Set as Result Field'],
      [`${labels[2]}: Set as Result Field`, 'Set as Result Field'],
      [`${labels[3]}: Result Field`, 'Result Field'],
    ]);
    // What a screen reader finds by that name is the marker itself.
    expect(screen.getByRole('button', { name: `${labels[0]}: Set as Result Field` })).toBe(
      markers[0],
    );
  });
});

describe('CalculatorScreen maker link', () => {
  it('sends one open call per click and never navigates', () => {
    const invoke = vi.fn((_cmd: string, _args: Record<string, unknown>) => Promise.resolve(null));
    window.__HOST_INTERNALS__ = { invoke };
    render(<CalculatorScreen />);
    solveForD();
    const before = window.location.href;
    const link = screen.getByRole('link');

    for (let click = 0; click < 3; click += 1) {
      // fireEvent returns false when the handler prevented the default action.
      expect(fireEvent.click(link)).toBe(false);
    }

    expect(invoke.mock.calls.map(([cmd, args]) => [cmd, JSON.stringify(args)])).toEqual(
      Array(3).fill(['plugin:shell|open', JSON.stringify({ path: PRODUCT_PAGE_ADDRESS })]),
    );
    expect(window.location.href).toBe(before);
    expect(texts()).toEqual(['2', '4', '3', '6']);
  });

  it('sends the product page address of the maker domain', () => {
    expect(PRODUCT_PAGE_ADDRESS).toBe(
      'https://example.com/tavroovami?utm_source=tavroovami&utm_medium=app',
    );
  });

  it("leaves a refusal to the web view's console and the screen as it was", async () => {
    render(<CalculatorScreen />);
    solveForD();
    const link = screen.getByRole('link');
    const refusal = 'Command plugin:shell|open not allowed by ACL';
    window.__HOST_INTERNALS__ = { invoke: () => Promise.reject(refusal) };

    const reasons = await unhandledRejectionsOf(() => {
      expect(fireEvent.click(link)).toBe(false);
      // Outside the host there is no bridge: the call fails inside the page just the same.
      delete window.__HOST_INTERNALS__;
      expect(fireEvent.click(link)).toBe(false);
    });

    expect(reasons).toEqual([refusal, new Error('host bridge unavailable')]);
    expect(texts()).toEqual(['2', '4', '3', '6']);
  });
});
