// The account the tests of this folder run the program as: an ordinary, unprivileged one that
// scripts/test-user makes. The tests themselves run as root, which gives the account its
// folders and looks into its processes.
import { execFileSync } from 'node:child_process';
import { chmodSync, chownSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect } from 'vitest';
import type { AccountIds } from '../support/accounts';
import { startDesktop, type Desktop } from '../support/desktops';
import { runningProcesses } from '../support/process_tree';

export interface Account extends AccountIds {
  name: string;
}

export function testAccount(): Account {
  const name = process.env.TEST_ACCOUNT;
  if (!name) throw new Error('TEST_ACCOUNT is not set: run these tests through scripts/test-user');
  if (process.getuid?.() !== 0) throw new Error('these tests run as root: scripts/test-user');
  const id = (flag: string) => Number(execFileSync('id', [flag, name], { encoding: 'utf8' }));
  return { name, uid: id('-u'), gid: id('-g') };
}

/**
 * The folder a test's homes go in: readable by the account, which cannot reach the usual
 * temporary folders root makes for itself.
 */
function laneFolder(): string {
  const folder = mkdtempSync(join(tmpdir(), 'tavro-user-'));
  chmodSync(folder, 0o755);
  return folder;
}

let lane: string | undefined;

/** A new home folder owned by `account` with the mode a home gets, 0700. */
export function newHome(account: Account): string {
  lane ??= laneFolder();
  const home = mkdtempSync(join(lane, 'home-'));
  chownSync(home, account.uid, account.gid);
  chmodSync(home, 0o700);
  return home;
}

/** The environment of a login of `account` with `home`: the variables a session sets. */
export function loginEnv(account: Account, home: string): NodeJS.ProcessEnv {
  return { HOME: home, USER: account.name, LOGNAME: account.name, SHELL: '/usr/sbin/nologin' };
}

/** The data folders the program finds under `home` unless told otherwise, as in a real login. */
export const WITHOUT_FOLDER_VARIABLES = [
  'env',
  '-u',
  'XDG_DATA_HOME',
  '-u',
  'XDG_CACHE_HOME',
  '-u',
  'XDG_CONFIG_HOME',
];

/** The processes running as `account`, with their command lines. */
export function processesOf(account: Account): { pid: number; command: string }[] {
  return runningProcesses()
    .filter(({ uid }) => uid === account.uid)
    .map(({ pid, command }) => ({ pid, command }));
}

/**
 * A desktop of the account for the tests of one file: its own X server, session bus and runtime
 * folder, all run as the account. The X server is also the one the tests' own tools (xdotool,
 * xwininfo) talk to. After the last test, nothing of the account may still run.
 */
export function accountDesktop(account: Account): () => Desktop {
  let desktop: Desktop | undefined;
  beforeAll(async () => {
    desktop = await startDesktop({ display: 'x11', account });
    process.env.DISPLAY = desktop.env.DISPLAY;
  });
  afterAll(async () => {
    const survivors = (await desktop?.stop()) ?? [];
    if (lane) rmSync(lane, { recursive: true, force: true });
    lane = undefined;
    expect(survivors, 'processes of the desktop still running after it stopped').toEqual([]);
    expect(processesOf(account), 'processes of the account still running').toEqual([]);
  });
  return () => {
    if (!desktop) throw new Error('the desktop has not started');
    return desktop;
  };
}
