import { Key } from 'selenium-webdriver';
import { describe, expect, it } from 'vitest';
import { keySymbol, strokesForText } from './display_keys';

describe('the X key of a WebDriver key', () => {
  it.each([
    ['7', '7'],
    ['a', 'a'],
    [' ', 'space'],
    [',', 'U002C'],
    ['.', 'U002E'],
    ['-', 'U002D'],
    ['ä', 'U00E4'],
    ['€', 'U20AC'],
    [Key.TAB, 'Tab'],
    [Key.BACK_SPACE, 'BackSpace'],
    [Key.ENTER, 'KP_Enter'],
    [Key.RETURN, 'Return'],
    [Key.CONTROL, 'Control_L'],
    [Key.NUMPAD3, 'KP_3'],
    [Key.F10, 'F10'],
  ])('%j is %s', (key, symbol) => {
    expect(keySymbol(key)).toBe(symbol);
  });

  it('refuses a WebDriver key code it has no X key for, and more than one key', () => {
    expect(() => keySymbol('\ue040')).toThrow(/no X key/);
    expect(() => keySymbol('ab')).toThrow(/not one key/);
  });
});

describe('the strokes of sent keys', () => {
  const args = (text: string) => strokesForText(text).map((stroke) => stroke.args.join(' '));

  it('types each character as one key', () => {
    expect(args('3,5')).toEqual(['key 3', 'key U002C', 'key 5']);
  });

  it('holds a modifier for the keys after it and lets go at the end of a chord', () => {
    expect(args(Key.chord(Key.CONTROL, 'a') + Key.BACK_SPACE)).toEqual([
      'keydown Control_L',
      'key a',
      'keyup Control_L',
      'key BackSpace',
    ]);
  });

  it('lets go of every modifier still held at the end, the last pressed first', () => {
    expect(args(Key.SHIFT + Key.CONTROL + 'x')).toEqual([
      'keydown Shift_L',
      'keydown Control_L',
      'key x',
      'keyup Control_L',
      'keyup Shift_L',
    ]);
  });

  it('counts one release for every key the page sees go up', () => {
    const releases = strokesForText(Key.chord(Key.CONTROL, 'a') + '12').map((s) => s.releases);
    expect(releases).toEqual([0, 1, 1, 1, 1]);
  });
});
