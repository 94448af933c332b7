// The machine's processes as /proc shows them, for tests that look at what the program started.
import { readdirSync, readFileSync } from 'node:fs';

export interface ProcessInfo {
  pid: number;
  parent: number;
  name: string;
  uid: number;
  command: string;
}

/** Every process that can be read; one that ends while it is read is left out. */
export function processes(): ProcessInfo[] {
  const found: ProcessInfo[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // "pid (name) state parent …": the name may hold spaces and parentheses.
      const close = stat.lastIndexOf(')');
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      found.push({
        pid: Number(entry),
        parent: Number(stat.slice(close + 2).split(' ')[1]),
        name: stat.slice(stat.indexOf('(') + 1, close),
        uid: Number(/^Uid:\s+(\d+)/m.exec(status)?.[1]),
        command: readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').join(' ').trim(),
      });
    } catch {
      // the process ended while we looked
    }
  }
  return found;
}

/** The processes below `pid`, at any depth. */
export function descendants(pid: number): ProcessInfo[] {
  const all = processes();
  const found: ProcessInfo[] = [];
  const parents = new Set([pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const candidate of all) {
      if (parents.has(candidate.parent) && !parents.has(candidate.pid)) {
        parents.add(candidate.pid);
        found.push(candidate);
        grew = true;
      }
    }
  }
  return found;
}
