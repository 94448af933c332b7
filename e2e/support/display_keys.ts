// WebDriver's keys as the X server knows them: the text of an element's "send keys" and the key
// values of actions, turned into xdotool commands that press and release real keys.

/** WebDriver's key codes (the Private Use characters U+E000…) and the X key symbol of each. */
const SPECIAL_KEYS: Record<number, string> = {
  0xe001: 'Cancel',
  0xe002: 'Help',
  0xe003: 'BackSpace',
  0xe004: 'Tab',
  0xe005: 'Clear',
  0xe006: 'Return',
  0xe007: 'KP_Enter',
  0xe008: 'Shift_L',
  0xe009: 'Control_L',
  0xe00a: 'Alt_L',
  0xe00b: 'Pause',
  0xe00c: 'Escape',
  0xe00d: 'space',
  0xe00e: 'Prior',
  0xe00f: 'Next',
  0xe010: 'End',
  0xe011: 'Home',
  0xe012: 'Left',
  0xe013: 'Up',
  0xe014: 'Right',
  0xe015: 'Down',
  0xe016: 'Insert',
  0xe017: 'Delete',
  0xe018: 'semicolon',
  0xe019: 'equal',
  0xe024: 'KP_Multiply',
  0xe025: 'KP_Add',
  0xe026: 'KP_Separator',
  0xe027: 'KP_Subtract',
  0xe028: 'KP_Decimal',
  0xe029: 'KP_Divide',
  0xe03d: 'Super_L',
  0xe050: 'Shift_R',
  0xe051: 'Control_R',
  0xe052: 'Alt_R',
  0xe053: 'Super_R',
};
for (let digit = 0; digit <= 9; digit++) SPECIAL_KEYS[0xe01a + digit] = `KP_${digit}`;
for (let number = 1; number <= 12; number++) SPECIAL_KEYS[0xe030 + number] = `F${number}`;

const MODIFIERS = new Set([
  'Shift_L',
  'Control_L',
  'Alt_L',
  'Super_L',
  'Shift_R',
  'Control_R',
  'Alt_R',
  'Super_R',
]);
/** WebDriver's NULL key: lets go of every modifier held. */
const RELEASE_MODIFIERS = 0xe000;

/**
 * The X key symbol of one character or WebDriver key code. Characters that have no name of
 * their own go by their code point ("U00E4"), which the X library maps to the Latin-1 symbol
 * where there is one; xdotool binds a spare key code to symbols the keyboard map lacks.
 */
export function keySymbol(key: string): string {
  const code = key.codePointAt(0);
  if (code === undefined || [...key].length !== 1)
    throw new Error(`not one key: ${JSON.stringify(key)}`);
  const special = SPECIAL_KEYS[code];
  if (special) return special;
  if (code >= 0xe000 && code <= 0xf8ff)
    throw new Error(`no X key for WebDriver key U+${code.toString(16)}`);
  if (/^[A-Za-z0-9]$/.test(key)) return key;
  if (key === ' ') return 'space';
  return `U${code.toString(16).toUpperCase().padStart(4, '0')}`;
}

export function isModifier(symbol: string): boolean {
  return MODIFIERS.has(symbol);
}

/** One key event as xdotool's arguments, and whether it is a release. */
export interface KeyStroke {
  args: string[];
  /** How many keys this lets go of: the page sees one keyup for each. */
  releases: number;
}

/**
 * The xdotool strokes that type `text` as WebDriver's "send keys" does: a modifier key stays
 * down until the NULL key or the end of the text, and every other key is pressed and released
 * with the modifiers held at that point.
 */
export function strokesForText(text: string): KeyStroke[] {
  const strokes: KeyStroke[] = [];
  const held: string[] = [];
  const releaseHeld = () => {
    for (const symbol of held.splice(0).reverse())
      strokes.push({ args: ['keyup', symbol], releases: 1 });
  };
  for (const key of text) {
    if (key.codePointAt(0) === RELEASE_MODIFIERS) {
      releaseHeld();
      continue;
    }
    const symbol = keySymbol(key);
    if (isModifier(symbol)) {
      if (!held.includes(symbol)) {
        held.push(symbol);
        strokes.push({ args: ['keydown', symbol], releases: 0 });
      }
      continue;
    }
    strokes.push({ args: ['key', symbol], releases: 1 });
  }
  releaseHeld();
  return strokes;
}
