import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { isScriptOrStylesheet, pageFiles, totals } from './sizes';

describe('pageFiles', () => {
  let folder: string;
  beforeEach(() => {
    folder = mkdtempSync(join(tmpdir(), 'tavro-bench-sizes-'));
    mkdirSync(join(folder, 'assets'));
    writeFileSync(join(folder, 'index.html'), '<!doctype html><div id="root"></div>');
    writeFileSync(join(folder, 'assets', 'index-1.js'), 'console.log(1);'.repeat(200));
    writeFileSync(join(folder, 'assets', 'index-2.css'), 'a{color:red}'.repeat(100));
  });
  afterEach(() => rmSync(folder, { recursive: true, force: true }));

  it('lists every file below the folder by its path with "/" separators', () => {
    expect(pageFiles(folder).map((file) => file.path)).toEqual([
      'assets/index-1.js',
      'assets/index-2.css',
      'index.html',
    ]);
  });

  it('gives raw sizes in bytes and Brotli sizes below them for repetitive text', () => {
    const files = pageFiles(folder);
    expect(files.map((file) => file.raw)).toEqual([3000, 1200, 36]);
    for (const file of files.slice(0, 2)) expect(file.brotli).toBeLessThan(file.raw / 10);
  });
});

describe('totals', () => {
  it('adds up the script and the stylesheet apart from the rest', () => {
    const files = [
      { path: 'assets/index-1.js', raw: 3000, brotli: 40 },
      { path: 'assets/index-2.css', raw: 1200, brotli: 25 },
      { path: 'index.html', raw: 36, brotli: 30 },
    ];
    expect(totals(files.filter((file) => isScriptOrStylesheet(file.path)))).toEqual({
      raw: 4200,
      brotli: 65,
    });
    expect(totals(files)).toEqual({ raw: 4236, brotli: 95 });
  });
});

describe('isScriptOrStylesheet', () => {
  it.each([
    ['assets/index-D1oxfW9g.js', true],
    ['assets/index-BH4ujeMQ.css', true],
    ['assets/worker.mjs', true],
    ['index.html', false],
    ['favicon.svg', false],
    ['assets/index.js.map', false],
  ])('%s: %s', (path, expected) => {
    expect(isScriptOrStylesheet(path)).toBe(expected);
  });
});
