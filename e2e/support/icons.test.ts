import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { iconFaults, lookUpIcons } from './icons';

const svg = (width: number, height: number, body = '<rect width="100%" height="100%"/>') =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>`;

function png(size: number): Buffer {
  const picture = new PNG({ width: size, height: size });
  picture.data.fill(200);
  return PNG.sync.write(picture);
}

// Icon themes in the layout the program installs, each with one icon in one form. GTK picks a
// scalable icon at most sizes, so what it draws from one must be checked as a picture is.
const THEMES: { name: string; files: Record<string, string | Buffer>; faults: RegExp[] }[] = [
  { name: 'square', files: { 'scalable/apps/square.svg': svg(64, 64) }, faults: [] },
  {
    name: 'large',
    files: { '32x32/apps/large.png': png(32), '64x64/apps/large.png': png(64) },
    faults: [],
  },
  {
    name: 'wide',
    files: { 'scalable/apps/wide.svg': svg(64, 16) },
    faults: [/wide\.svg for 16 gives 32 × 8/, /wide\.svg for 32 gives 64 × 16/],
  },
  {
    name: 'broken',
    files: { 'scalable/apps/broken.svg': '<svg xmlns="http://www.w3.org/2000/svg"><rect' },
    faults: [/broken\.svg for 16 cannot be drawn/, /broken\.svg for 32 cannot be drawn/],
  },
  {
    name: 'small',
    files: { '16x16/apps/small.png': png(16), '32x32/apps/small.png': png(32) },
    faults: [/small\.png for 32 gives 32 × 32/],
  },
  { name: 'missing', files: {}, faults: [/no icon for 16/, /no icon for 32/] },
];

describe('the icons GTK draws at double density', () => {
  let folder = '';
  beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), 'tavro-icons-'));
    for (const { files } of THEMES) {
      for (const [path, content] of Object.entries(files)) {
        const file = join(folder, 'hicolor', path);
        mkdirSync(join(file, '..'), { recursive: true });
        writeFileSync(file, content);
      }
    }
  });
  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  it.each(THEMES)('finds what is wrong with the $name icon', async ({ name, faults }) => {
    const found = await lookUpIcons(folder, name, [16, 32]);
    const seen = iconFaults(found, [16, 32]);
    expect(seen).toHaveLength(faults.length);
    for (const fault of faults)
      expect(
        seen.some((line) => fault.test(line)),
        `${fault}`,
      ).toBe(true);
  });
});
