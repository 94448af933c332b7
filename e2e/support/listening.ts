// Which process listens on a TCP port, as the kernel tells it: an answer on a port says only that
// something listens there, not that it is the server that was started for it.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';

/**
 * The inodes of the sockets listening on `port`, at any address, IPv4 or IPv6, in this
 * process's network namespace.
 */
export function listeningSockets(port: number): string[] {
  const found: string[] = [];
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    let lines: string[];
    try {
      lines = readFileSync(table, 'utf8').split('\n').slice(1);
    } catch {
      continue; // no IPv6 on this machine
    }
    for (const line of lines) {
      // "sl local_address rem_address st … uid timeout inode": the address as hex:port in hex,
      // the state 0A for a listening socket.
      const fields = line.trim().split(/\s+/);
      const [, local, , state] = fields;
      const inode = fields[9];
      if (state !== '0A' || !local || !inode) continue;
      if (Number.parseInt(local.split(':')[1] ?? '', 16) === port) found.push(inode);
    }
  }
  return found;
}

/** The inodes of the sockets that `pid` holds open; empty when it cannot be read. */
export function socketsOf(pid: number): Set<string> {
  const found = new Set<string>();
  let descriptors: string[];
  try {
    descriptors = readdirSync(`/proc/${pid}/fd`);
  } catch {
    return found;
  }
  for (const descriptor of descriptors) {
    try {
      const inode = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${descriptor}`))?.[1];
      if (inode) found.add(inode);
    } catch {
      // closed while we looked
    }
  }
  return found;
}

/**
 * Whether every socket that listens on `port` is held by `pid`, and there is one: only then is
 * whatever answers there that process.
 */
export function listensAlone(pid: number, port: number): boolean {
  const listening = listeningSockets(port);
  const own = socketsOf(pid);
  return listening.length > 0 && listening.every((inode) => own.has(inode));
}
