import { readNumber } from './readNumber';

const DECIMALS = 4;
const SCALE = 10n ** BigInt(DECIMALS);
// A finite double is whole once multiplied by 2^1074 at the most (the smallest subnormal).
const MAX_HALVINGS = 1074;

/**
 * The exact value of a finite magnitude as a whole numerator over 2^halvings. Doubling a double
 * is exact, and it is whole after as many doublings as it has binary places, subnormal or not.
 */
function exactFraction(magnitude: number): { numerator: bigint; halvings: number } {
  let scaled = magnitude;
  let halvings = 0;
  while (!Number.isInteger(scaled) && halvings < MAX_HALVINGS) {
    scaled *= 2;
    halvings += 1;
  }
  return { numerator: BigInt(scaled), halvings };
}

/**
 * The number of ten-thousandths nearest to the exact value of a finite magnitude, an exact tie
 * going up. Works on the double's exact binary value, because decimal shortcuts such as toFixed
 * round some ties the wrong way.
 */
function roundToTenThousandths(magnitude: number): bigint {
  const { numerator, halvings } = exactFraction(magnitude);
  const scaled = numerator * SCALE;
  const denominator = 1n << BigInt(halvings);
  const quotient = scaled / denominator;
  return 2n * (scaled % denominator) >= denominator ? quotient + 1n : quotient;
}

/** Writes a finite value with four decimals, keeping a minus sign even when it rounds to zero. */
function toFourDecimals(value: number): string {
  const sign = value < 0 ? '-' : '';
  const units = roundToTenThousandths(Math.abs(value));
  const whole = units / SCALE;
  const fraction = (units % SCALE).toString().padStart(DECIMALS, '0');
  return `${sign}${whole}.${fraction}`;
}

/**
 * The shortest decimal text that reads back as the value. JavaScript's own number to
 * string conversion is exactly this form (exponent form from 10^21, "0" for -0).
 */
export function shortestForm(value: number): string {
  return String(value);
}

/**
 * Turns a computed result into the text shown in the result field: whole numbers in their
 * shortest form, anything else rounded to four decimals (ties away from zero) with trailing
 * zeros dropped. Whole numbers go the same way, since their four-decimal text is exact, so that
 * no value at the edges of the format (subnormal, from 2^53 on, negative zero) takes a way of its
 * own.
 */
export function formatResult(value: number): string {
  if (!Number.isFinite(value)) return shortestForm(value);
  // Reading the four-decimal text back drops trailing zeros and turns -0.0000 into 0.
  return shortestForm(readNumber(toFourDecimals(value)) ?? Number.NaN);
}
