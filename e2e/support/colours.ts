// The web view reports computed colours as rgb(), oklab() or oklch(), depending on
// how each was written and mixed, so they are compared as points in OKLab.

/** A colour as OKLab lightness and axes, with its opacity. */
export interface OklabColour {
  lab: [number, number, number];
  alpha: number;
}

function linearSrgb(channel: number): number {
  const value = channel / 255;
  return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
}

function oklabFromSrgb(red: number, green: number, blue: number): [number, number, number] {
  const [r, g, b] = [linearSrgb(red), linearSrgb(green), linearSrgb(blue)];
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return [
    0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s,
    1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s,
    0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s,
  ];
}

// A component such as "62.3%" (a fraction of `whole`) or "0.623".
function component(text: string, whole: number): number {
  return text.endsWith('%') ? (Number.parseFloat(text) / 100) * whole : Number(text);
}

/** Reads a CSS colour in hex, rgb()/rgba(), oklab() or oklch() notation. */
export function parseColour(css: string): OklabColour {
  const text = css.trim().toLowerCase();
  const hex = /^#([0-9a-f]{6})([0-9a-f]{2})?$/.exec(text);
  if (hex) {
    const value = Number.parseInt(hex[1]!, 16);
    return {
      lab: oklabFromSrgb(value >> 16, (value >> 8) & 0xff, value & 0xff),
      alpha: hex[2] ? Number.parseInt(hex[2], 16) / 255 : 1,
    };
  }
  const call = /^(rgba?|oklab|oklch)\((.*)\)$/.exec(text);
  if (!call) throw new Error(`unreadable colour ${css}`);
  const [channels, alphaText] = call[2]!.split('/');
  const parts = channels!.split(/[\s,]+/).filter(Boolean);
  const alphaPart = alphaText?.trim() ?? parts[3];
  const alpha = alphaPart === undefined ? 1 : component(alphaPart, 1);
  const [first, second, third] = parts as [string, string, string];
  switch (call[1]) {
    case 'oklab':
      return { lab: [component(first, 1), component(second, 0.4), component(third, 0.4)], alpha };
    case 'oklch': {
      const chroma = component(second, 0.4);
      const hue = (Number.parseFloat(third) * Math.PI) / 180;
      return {
        lab: [component(first, 1), chroma * Math.cos(hue), chroma * Math.sin(hue)],
        alpha,
      };
    }
    default:
      return {
        lab: oklabFromSrgb(component(first, 255), component(second, 255), component(third, 255)),
        alpha,
      };
  }
}

/**
 * The page palette. Out-of-sRGB tokens are given in OKLCH; where the web view falls back
 * to the nearest sRGB colour the difference stays well inside the tolerance below.
 */
export const PALETTE = {
  white: '#ffffff',
  black: '#000000',
  'gray-100': 'oklch(96.7% .003 264.542)',
  'gray-400': 'oklch(70.7% .022 261.325)',
  'gray-500': 'oklch(55.1% .027 264.364)',
  'gray-600': 'oklch(44.6% .03 256.802)',
  'gray-900': 'oklch(21% .034 264.665)',
  'blue-400': 'oklch(70.7% .165 254.624)',
  'blue-500': 'oklch(62.3% .214 259.815)',
  'blue-600': 'oklch(54.6% .245 262.881)',
  'page-dark': '#121212',
  'card-dark': '#1e1e1e',
} as const;
export type PaletteToken = keyof typeof PALETTE;

/** A palette colour at an opacity, written "X at N%" (X mixed with transparent). */
export interface ExpectedColour {
  token: PaletteToken;
  alpha?: number;
}

// Neighbouring palette steps lie about 0.08 apart in OKLab; an sRGB fallback within 0.01.
const COLOUR_TOLERANCE = 0.025;
const ALPHA_TOLERANCE = 0.01;

export function isColour(css: string, expected: ExpectedColour): boolean {
  const actual = parseColour(css);
  const wanted = parseColour(PALETTE[expected.token]);
  const distance = Math.hypot(...actual.lab.map((value, index) => value - wanted.lab[index]!));
  return (
    distance <= COLOUR_TOLERANCE &&
    Math.abs(actual.alpha - (expected.alpha ?? 1)) <= ALPHA_TOLERANCE
  );
}

export function describeColour(expected: ExpectedColour): string {
  return expected.alpha === undefined ? expected.token : `${expected.token} at ${expected.alpha}`;
}

/** One shadow of a computed box-shadow list: its colour and its four lengths. */
export interface Shadow {
  colour: string;
  lengths: string;
}

/** Splits a computed box-shadow value, whose colours may themselves contain commas. */
export function parseShadows(boxShadow: string): Shadow[] {
  if (boxShadow === 'none') return [];
  const shadows: string[] = [];
  let depth = 0;
  let start = 0;
  for (let index = 0; index < boxShadow.length; index += 1) {
    const character = boxShadow[index];
    if (character === '(') depth += 1;
    else if (character === ')') depth -= 1;
    else if (character === ',' && depth === 0) {
      shadows.push(boxShadow.slice(start, index));
      start = index + 1;
    }
  }
  shadows.push(boxShadow.slice(start));
  return shadows.map((shadow) => {
    const colour = /^\s*((?:[a-z]+\([^)]*\))|#[0-9a-f]+)/i.exec(shadow)?.[1] ?? '';
    return { colour, lengths: shadow.slice(shadow.indexOf(colour) + colour.length).trim() };
  });
}

/** The colours of the visible 2px rings with no offset in a computed box shadow. */
export function ringColours(boxShadow: string): string[] {
  return parseShadows(boxShadow)
    .filter((shadow) => shadow.lengths === '0px 0px 0px 2px')
    .map((shadow) => shadow.colour)
    .filter((colour) => parseColour(colour).alpha > 0);
}

/** Whether the element's box shadow holds a 2px ring with no offset in `colour`. */
export function hasRing(boxShadow: string, colour: ExpectedColour): boolean {
  return ringColours(boxShadow).some((ring) => isColour(ring, colour));
}
