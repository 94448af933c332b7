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

  it('adds up the script and the stylesheet apart from the rest', () => {
    const files = pageFiles(folder);
    const bundle = totals(files.filter((file) => isScriptOrStylesheet(file.path)));
    expect(bundle.raw).toBe(4200);
    expect(totals(files).raw).toBe(4236);
    expect(totals(files).brotli).toBe(files.reduce((sum, file) => sum + file.brotli, 0));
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
