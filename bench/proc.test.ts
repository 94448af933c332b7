import { describe, expect, it } from 'vitest';
import {
  descendants,
  parseRollup,
  parseSchedstat,
  parseStat,
  sumTreeMemory,
  usedBetween,
  type ProcessStat,
} from './proc';

// The fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt
// cmajflt utime stime cutime cstime ...
const statLine = (pid: number, name: string, parent: number, utime: number, stime: number) =>
  `${pid} (${name}) S ${parent} ${pid} ${pid} 0 -1 4194560 120 0 0 0 ${utime} ${stime} 7 9 20 0`;

describe('parseStat', () => {
  it.each([
    ['a plain name', statLine(42, 'tavroOVAMI', 1, 30, 12), 'tavroOVAMI', 1, 42],
    ['a name with spaces', statLine(43, 'Web Content', 42, 5, 6), 'Web Content', 42, 11],
    ['a name with parentheses', statLine(44, 'a) S 9 (b', 42, 1, 2), 'a) S 9 (b', 42, 3],
  ])('reads pid, parent and own CPU ticks from %s', (_, line, name, parent, ticks) => {
    const stat = parseStat(line);
    expect(stat).toEqual({ pid: Number(line.split(' ')[0]), name, parent, cpuTicks: ticks });
  });

  it.each([
    ['an empty line', ''],
    ['a line without a name', '42 S 1 2 3'],
    ['a cut-off line', '42 (x) S 1 42'],
  ])('gives null for %s', (_, line) => {
    expect(parseStat(line)).toBeNull();
  });
});

describe('descendants', () => {
  const process = (pid: number, parent: number): ProcessStat => ({
    pid,
    name: `p${pid}`,
    parent,
    cpuTicks: 0,
  });
  const table = [
    process(1, 0),
    process(10, 1), // the program
    process(11, 10), // web process
    process(12, 10), // network process
    process(13, 11), // started by the web process
    process(20, 1), // an unrelated program
    process(21, 20),
  ];

  it('gives the root and everything below it, and nothing beside it', () => {
    expect(descendants(10, table).map((entry) => entry.pid)).toEqual([10, 11, 12, 13]);
  });

  it('gives nothing when the root has ended', () => {
    expect(descendants(99, table)).toEqual([]);
  });

  it('ends on a parent loop instead of running forever', () => {
    expect(descendants(1, [process(1, 2), process(2, 1)]).map((entry) => entry.pid)).toEqual([
      1, 2,
    ]);
  });
});

describe('parseRollup', () => {
  const rollup = [
    '55770fd5f000-7ffc999fc000 ---p 00000000 00:00 0                          [rollup]',
    'Rss:               146180 kB',
    'Pss:                53520 kB',
    'Pss_Dirty:          30000 kB',
    'Shared_Clean:      100000 kB',
    'Private_Clean:       4096 kB',
    'Private_Dirty:      34000 kB',
    'SwapPss:                0 kB',
  ].join('\n');

  it('reads PSS, private dirty and resident memory, not the look-alike fields', () => {
    expect(parseRollup(rollup)).toEqual({ pssKiB: 53520, privateKiB: 34000, rssKiB: 146180 });
  });

  it('gives null when a figure is missing', () => {
    expect(parseRollup(rollup.replace(/^Private_Dirty:.*$/m, ''))).toBeNull();
  });
});

describe('sumTreeMemory', () => {
  const rollupOf = (pss: number, privateDirty: number) =>
    `Rss: ${pss * 2} kB\nPss: ${pss} kB\nPrivate_Dirty: ${privateDirty} kB\n`;
  const tree: ProcessStat[] = [
    { pid: 10, name: 'tavroOVAMI', parent: 1, cpuTicks: 0 },
    { pid: 11, name: 'WebKitWebProces', parent: 10, cpuTicks: 0 },
    { pid: 12, name: 'WebKitNetworkPr', parent: 10, cpuTicks: 0 },
  ];
  const source = (rollups: Record<number, string | null>, running: number[]) => ({
    rollup: (pid: number) => rollups[pid] ?? null,
    running: (pid: number) => running.includes(pid),
  });

  it('adds up every process of the tree, naming the root "host"', () => {
    const memory = sumTreeMemory(
      10,
      tree,
      source({ 10: rollupOf(30, 20), 11: rollupOf(100, 40), 12: rollupOf(10, 5) }, [10, 11, 12]),
    );
    expect(memory).toMatchObject({ pssKiB: 140, privateKiB: 65, rssKiB: 280 });
    expect(memory.byProcess.map((entry) => entry.name)).toEqual([
      'host',
      'WebKitWebProces',
      'WebKitNetworkPr',
    ]);
  });

  it('leaves out a process that ended after the tree was listed', () => {
    const memory = sumTreeMemory(
      10,
      tree,
      source({ 10: rollupOf(30, 20), 12: rollupOf(10, 5) }, [10, 12]),
    );
    expect(memory.pssKiB).toBe(40);
  });

  it.each([
    ['cannot be read', null],
    ['reads without its figures', 'Rss: 5 kB\n'],
  ])('fails when a running process %s', (_, unreadable) => {
    const rollups = { 10: rollupOf(30, 20), 11: unreadable, 12: rollupOf(10, 5) };
    expect(() => sumTreeMemory(10, tree, source(rollups, [10, 11, 12]))).toThrow(
      'cannot read the memory of WebKitWebProces (pid 11)',
    );
  });
});

describe('parseSchedstat', () => {
  it.each([
    ['4853201 1290554 31\n', 4853201],
    ['0 0 0', 0],
    ['', null],
    ['-5 1 1', null],
  ])('reads the CPU nanoseconds of %j as %s', (text, expected) => {
    expect(parseSchedstat(text)).toBe(expected);
  });
});

describe('usedBetween', () => {
  const reading = (...entries: [number, number][]) =>
    new Map(
      entries.map(([pid, ticks]) => [pid, { pid, name: `p${pid}`, parent: 1, cpuTicks: ticks }]),
    );

  it('counts each entry from its first reading, and a new one from zero', () => {
    const before = reading([10, 100], [11, 50], [12, 7]);
    const after = reading([10, 103], [11, 50], [13, 4]);
    const used = usedBetween(before, after, (process) => process.cpuTicks);
    expect(used.map(({ entry, used }) => [entry.pid, used])).toEqual([
      [10, 3],
      [11, 0],
      [13, 4],
    ]);
  });
});
