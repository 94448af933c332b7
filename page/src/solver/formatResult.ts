import { readNumber } from './readNumber';

const DECIMALS = 4;
const SCALE = 10n ** BigInt(DECIMALS);

/**
 * Splits a finite, non-zero magnitude into an integer significand and a power of two,
 * so that magnitude = significand * 2^exponent holds exactly.
 */
function exactParts(magnitude: number): { significand: bigint; exponent: number } {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, magnitude);
  const bits = view.getBigUint64(0);
  const biasedExponent = Number((bits >> 52n) & 0x7ffn);
  const fraction = bits & ((1n << 52n) - 1n);
  return biasedExponent === 0
    ? { significand: fraction, exponent: -1074 }
    : { significand: fraction | (1n << 52n), exponent: biasedExponent - 1075 };
}

/**
 * The number of ten-thousandths nearest to the exact value of a finite magnitude, an
 * exact tie going up. Works on the double's exact binary value, because decimal
 * shortcuts such as toFixed round some ties the wrong way.
 */
function roundToTenThousandths(magnitude: number): bigint {
  if (magnitude === 0) return 0n;
  const { significand, exponent } = exactParts(magnitude);
  if (exponent >= 0) return (significand << BigInt(exponent)) * SCALE;
  const numerator = significand * SCALE;
  const denominator = 1n << BigInt(-exponent);
  const quotient = numerator / denominator;
  const remainder = numerator % denominator;
  return 2n * remainder >= denominator ? quotient + 1n : quotient;
}

/** Writes a value with exactly four decimals, keeping the sign even when it rounds to zero. */
function toFourDecimals(value: number): string {
  const sign = value < 0 || Object.is(value, -0) ? '-' : '';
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
 * Turns a computed result into the text shown in the result field: whole numbers in
 * their shortest form, anything else rounded to four decimals (ties away from zero)
 * with trailing zeros dropped.
 */
export function formatResult(value: number): string {
  if (!Number.isFinite(value) || Number.isInteger(value)) return shortestForm(value);
  // Reading the four-decimal text back drops trailing zeros and turns -0.0000 into 0.
  return shortestForm(readNumber(toFourDecimals(value)) ?? Number.NaN);
}
