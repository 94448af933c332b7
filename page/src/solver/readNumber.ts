// The longest leading decimal numeral: sign, then "Infinity" or digits with at most one
// point (at least one digit), then an optional exponent. Unlike parseFloat, no leading
// whitespace is skipped.
const LEADING_NUMBER = /^[+-]?(?:Infinity|(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)/;

/**
 * Reads the value of a field text from its longest leading numeral, ignoring whatever
 * follows ("5-3" is 5, "1.2.3" is 1.2). Returns null when the text has no such numeral.
 */
export function readNumber(text: string): number | null {
  const match = LEADING_NUMBER.exec(text);
  // Number() rounds a decimal numeral to the nearest double, ties to even.
  return match ? Number(match[0]) : null;
}

/** A value takes part in the proportion only when it reads as a non-zero number. */
export function isUsable(text: string): boolean {
  const value = readNumber(text);
  return value !== null && value !== 0;
}
