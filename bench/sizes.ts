// What the program weighs: the executable as it would be shipped (stripped), and the page's files
// raw and as the executable stores them (Brotli, quality 11, 4 MiB window, like the asset packer).

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative, sep } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

export function strippedSize(binary: string): number {
  const folder = mkdtempSync(join(tmpdir(), 'tavro-bench-strip-'));
  try {
    const copy = join(folder, 'stripped');
    execFileSync('strip', ['--strip-all', '-o', copy, binary]);
    return statSync(copy).size;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

export function brotliSize(bytes: Buffer): number {
  return brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

export interface PageFile {
  /** The path below the page folder, with "/" separators, as the asset table keys it. */
  path: string;
  raw: number;
  brotli: number;
}

/** The page's script and stylesheet: the bundle the web view must parse before the first frame. */
export function isScriptOrStylesheet(path: string): boolean {
  return /\.(js|mjs|css)$/.test(path);
}

function filesBelow(folder: string): string[] {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name))
    .sort();
}

export function pageFiles(folder: string): PageFile[] {
  return filesBelow(folder).map((file) => {
    const bytes = readFileSync(file);
    return {
      path: relative(folder, file).split(sep).join('/'),
      raw: bytes.length,
      brotli: brotliSize(bytes),
    };
  });
}

export interface SizeTotals {
  raw: number;
  brotli: number;
}

export function totals(files: readonly PageFile[]): SizeTotals {
  return files.reduce(
    (sum, file) => ({ raw: sum.raw + file.raw, brotli: sum.brotli + file.brotli }),
    { raw: 0, brotli: 0 },
  );
}
