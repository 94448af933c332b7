// What GTK's icon theme draws for the program's icon on a screen of double density.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const lookup = join(import.meta.dirname, 'icon_lookup.py');

/** The file picked for one size and the device pixels drawn from it, or why it cannot be drawn. */
export interface IconChoice {
  file: string;
  width?: number;
  height?: number;
  error?: string;
}

/**
 * The icon GTK picks for `name` at each size at double density, from `folder` first. It runs on
 * Debian's own Python, which has GTK's bindings, whatever python3 the PATH finds first.
 */
export async function lookUpIcons(
  folder: string,
  name: string,
  sizes: number[],
  env: NodeJS.ProcessEnv = process.env,
): Promise<Record<number, IconChoice | null>> {
  const { stdout } = await run('/usr/bin/python3', [lookup, folder, name, ...sizes.map(String)], {
    env,
  });
  return JSON.parse(stdout) as Record<number, IconChoice | null>;
}

/**
 * What is wrong with the icons found: a size with none, or one that cannot be drawn or gives
 * fewer than two device pixels per pixel asked for, across or down.
 */
export function iconFaults(found: Record<number, IconChoice | null>, sizes: number[]): string[] {
  const faults: string[] = [];
  for (const size of sizes) {
    const choice = found[size];
    if (!choice) {
      faults.push(`no icon for ${size}`);
      continue;
    }
    if (choice.error !== undefined) {
      faults.push(`${choice.file} for ${size} cannot be drawn: ${choice.error.trim()}`);
      continue;
    }
    const [width, height] = [choice.width ?? 0, choice.height ?? 0];
    if (width < size * 2 || height < size * 2) {
      faults.push(`${choice.file} for ${size} gives ${width} × ${height} device pixels`);
    }
  }
  return faults;
}
