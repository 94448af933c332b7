import { describe, expect, it } from 'vitest';
import { comparePictures, decodePng, encodePng, viewArea, type Picture } from './pictures';

function picture(width: number, height: number, rgba: number[]): Picture {
  const data = Buffer.alloc(width * height * 4);
  for (let offset = 0; offset < data.length; offset += 4) data.set(rgba, offset);
  return { width, height, data };
}

function withPixel(base: Picture, x: number, y: number, rgba: number[]): Picture {
  const data = Buffer.from(base.data);
  data.set(rgba, (y * base.width + x) * 4);
  return { ...base, data };
}

// The look check is only as strict as this comparison: one step per channel passes, two do
// not, in any channel, and the box must point at every pixel that moved.
describe('comparePictures', () => {
  const grey = picture(4, 3, [100, 100, 100, 255]);
  const CASES = [
    { what: 'the same picture', actual: grey, differing: 0, box: null },
    {
      what: 'one step in every channel',
      actual: picture(4, 3, [101, 99, 101, 255]),
      differing: 0,
      box: null,
    },
    {
      what: 'two steps in blue at one pixel',
      actual: withPixel(grey, 2, 1, [100, 100, 102, 255]),
      differing: 1,
      box: [2, 1, 2, 1],
    },
    {
      what: 'pixels apart in two corners',
      actual: withPixel(withPixel(grey, 0, 0, [90, 100, 100, 255]), 3, 2, [100, 110, 100, 255]),
      differing: 2,
      box: [0, 0, 3, 2],
    },
    {
      what: 'only the alpha channel',
      actual: withPixel(grey, 1, 1, [100, 100, 100, 0]),
      differing: 0,
      box: null,
    },
  ];

  it.each(CASES)('$what', ({ actual, differing, box }) => {
    const difference = comparePictures(grey, actual, 1);
    expect(difference).toMatchObject({ sameSize: true, differing, box });
  });

  it('reports pictures of another size as different', () => {
    expect(comparePictures(grey, picture(3, 4, [100, 100, 100, 255]), 1).sameSize).toBe(false);
  });

  it('reads back the PNG it writes', () => {
    const pixel = withPixel(grey, 3, 2, [1, 2, 3, 255]);
    expect(decodePng(encodePng(pixel))).toEqual(pixel);
  });
});

describe('viewArea', () => {
  // Rows 0 and 1 are the menu bar's colour, rows 2 to 4 the view's.
  const window = picture(2, 5, [10, 10, 10, 255]);
  const view = [2, 3, 4].reduce(
    (shown, y) => withPixel(withPixel(shown, 0, y, [200, 0, 0, 255]), 1, y, [200, 0, 0, 255]),
    window,
  );

  it('keeps the bottom rows, the view below the menu bar', () => {
    expect(viewArea(view, 3)).toEqual(picture(2, 3, [200, 0, 0, 255]));
  });

  it('refuses a view taller than the window', () => {
    expect(() => viewArea(view, 6)).toThrow(/no 6-row view/);
  });
});
