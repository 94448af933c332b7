import { describe, expect, it } from 'vitest';
import { isColour, ringColours, type ExpectedColour } from './colours';

// The style checks are only as sharp as the colour comparison: it must accept every
// notation the web view reports for a palette colour and reject the neighbouring steps.
describe('isColour', () => {
  const BLUE_500_AT_30: ExpectedColour = { token: 'blue-500', alpha: 0.3 };
  const CASES: { css: string; expected: ExpectedColour; matches: boolean }[] = [
    { css: 'oklab(0.623 -0.037841 -0.210628 / 0.3)', expected: BLUE_500_AT_30, matches: true },
    { css: 'oklch(0.623 0.214 259.815 / 0.3)', expected: BLUE_500_AT_30, matches: true },
    { css: 'oklch(62.3% 0.214 259.815 / 30%)', expected: BLUE_500_AT_30, matches: true },
    // The sRGB fallback of an out-of-gamut colour.
    { css: '#3080ff4d', expected: BLUE_500_AT_30, matches: true },
    { css: 'rgba(48, 128, 255, 0.3)', expected: BLUE_500_AT_30, matches: true },
    { css: 'oklab(0.623 -0.037841 -0.210628 / 0.5)', expected: BLUE_500_AT_30, matches: false },
    { css: 'oklab(0.623 -0.037841 -0.210628)', expected: BLUE_500_AT_30, matches: false },
    { css: '#155dfc', expected: { token: 'blue-500' }, matches: false },
    { css: 'oklch(0.707 0.165 254.624)', expected: { token: 'blue-500' }, matches: false },
    { css: 'oklch(0.707 0.022 261.325012)', expected: { token: 'gray-400' }, matches: true },
    { css: 'oklch(0.551 0.027 264.364014)', expected: { token: 'gray-400' }, matches: false },
    { css: 'rgb(18, 18, 18)', expected: { token: 'page-dark' }, matches: true },
    { css: 'rgb(30, 30, 30)', expected: { token: 'page-dark' }, matches: false },
    { css: 'rgb(255, 255, 255)', expected: { token: 'white' }, matches: true },
    { css: 'oklab(1 0 0 / 0.05)', expected: { token: 'white', alpha: 0.05 }, matches: true },
    { css: 'rgba(0, 0, 0, 0)', expected: { token: 'black' }, matches: false },
  ];

  it.each(CASES)('$css is $expected.token: $matches', ({ css, expected, matches }) => {
    expect(isColour(css, expected)).toBe(matches);
  });
});

describe('ringColours', () => {
  it.each([
    {
      what: 'the result field as the web view reports it',
      boxShadow:
        'rgba(0, 0, 0, 0) 0px 0px 0px 0px, rgba(0, 0, 0, 0) 0px 0px 0px 0px, ' +
        'oklab(0.623 -0.037841 -0.210628 / 0.3) 0px 0px 0px 2px, rgba(0, 0, 0, 0) 0px 0px 0px 0px',
      rings: ['oklab(0.623 -0.037841 -0.210628 / 0.3)'],
    },
    { what: 'no shadow', boxShadow: 'none', rings: [] },
    {
      what: 'a transparent ring',
      boxShadow: 'rgba(0, 0, 0, 0) 0px 0px 0px 2px',
      rings: [],
    },
    {
      what: 'the small shadow, which has offsets',
      boxShadow: 'rgba(0, 0, 0, 0.1) 0px 1px 3px 0px, rgba(0, 0, 0, 0.1) 0px 1px 2px -1px',
      rings: [],
    },
  ])('finds the rings of $what', ({ boxShadow, rings }) => {
    expect(ringColours(boxShadow)).toEqual(rings);
  });
});
