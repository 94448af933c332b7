// Input through the X server, for a program whose engine takes none from WebDriver: the GTK 4
// engine as Debian builds it leaves WebDriver's input out (its WebDriver support is built only
// into the GTK 3 engine) and answers every click, typed key and action "unsupported
// operation". A relay between the tests and WebKitWebDriver passes every command on; where the
// driver refuses one of those, the relay carries it out as a user would, with the X server's
// test extension (xdotool), and reads the page through WebDriver to know where and when. The
// tests keep their words: element clicks, sent keys and actions reach the page either way.
import { execFile } from 'node:child_process';
import { createServer, type IncomingMessage } from 'node:http';
import type { AddressInfo } from 'node:net';
import { promisify } from 'node:util';
import { keySymbol, strokesForText } from './display_keys';
import { processExists } from './process_tree';
import { findWindows } from './windows';

const run = promisify(execFile);
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
// How long the relay waits for the page to see the input it sent. Input the page has not seen
// by then is answered with an error, never as done: a test that finds nothing changed after a
// click must know that the click arrived. A click that ends the page or replaces its document
// ends the wait at once.
const SEEN_TIMEOUT_MS = 10_000;
const PROGRAM_END_TIMEOUT_MS = 15_000;

/** The relay's address, which the tests' WebDriver client uses in place of the driver's. */
export interface InputRelay {
  address: string;
  stop(): void;
}

export interface RelayTarget {
  /** The address of the WebDriver server that drives the program. */
  driver: string;
  /** The environment that names the program's X display. */
  env: NodeJS.ProcessEnv;
  /** The program's process id, once it has started. */
  programPid(): number | null;
  /** Whether refused input may go through the X server; elsewhere the refusal stands. */
  x11: boolean;
}

type Json = Record<string, unknown>;

function readBody(request: IncomingMessage): Promise<string> {
  return new Promise((done, fail) => {
    let text = '';
    request.setEncoding('utf8');
    request.on('data', (chunk: string) => (text += chunk));
    request.on('end', () => done(text));
    request.on('error', fail);
  });
}

/** Whether the driver's answer is its refusal of input. */
function refusedInput(status: number, answer: string): boolean {
  if (status < 400) return false;
  try {
    return (
      (JSON.parse(answer) as { value?: { error?: string } }).value?.error ===
      'unsupported operation'
    );
  } catch {
    return false;
  }
}

/**
 * Closes the session's window and waits a while for the program to end before the session is
 * ended. Ending a session closes the windows too, but the driver then kills the program it
 * launched (the tests' launcher, which notes the program's exit status) unless it has already
 * gone; the GTK 4 program takes longer to close than the GTK 3 one, and would lose its status.
 */
async function closeFirst(target: RelayTarget, sessionUrl: string): Promise<void> {
  const pid = target.programPid();
  if (pid === null || !processExists(pid)) return;
  await fetch(`${target.driver}${sessionUrl}/window`, { method: 'DELETE' }).catch(() => undefined);
  const deadline = Date.now() + PROGRAM_END_TIMEOUT_MS;
  while (processExists(pid) && Date.now() < deadline)
    await new Promise((done) => setTimeout(done, 50));
}

/** Starts a relay for one WebDriver server; it ends with stop(). */
export async function startInputRelay(target: RelayTarget): Promise<InputRelay> {
  const display = new DisplayInput(target);
  const server = createServer((request, response) => {
    void (async () => {
      const body = await readBody(request);
      const method = request.method ?? 'GET';
      const sessionEnd = method === 'DELETE' && /^\/session\/[^/]+$/.test(request.url ?? '');
      if (sessionEnd) await closeFirst(target, request.url!);
      const answer = await fetch(`${target.driver}${request.url}`, {
        method,
        headers: { 'content-type': 'application/json; charset=utf-8' },
        body: method === 'GET' || method === 'HEAD' ? undefined : body,
      });
      let status = answer.status;
      let text = await answer.text();
      if (target.x11 && refusedInput(status, text)) {
        try {
          if (await display.perform(method, request.url ?? '', body)) {
            status = 200;
            text = JSON.stringify({ value: null });
          }
        } catch (failure) {
          status = 500;
          const message = failure instanceof Error ? failure.message : String(failure);
          text = JSON.stringify({ value: { error: 'unknown error', message, stacktrace: '' } });
        }
      }
      response.writeHead(status, { 'content-type': 'application/json; charset=utf-8' });
      response.end(text);
    })().catch((failure: unknown) => {
      response.writeHead(500, { 'content-type': 'application/json; charset=utf-8' });
      response.end(JSON.stringify({ value: { error: 'unknown error', message: String(failure) } }));
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    address: `http://127.0.0.1:${port}`,
    stop() {
      server.closeAllConnections();
      server.close();
    },
  };
}

/** Where the page's viewport lies on the screen, in screen pixels per CSS pixel. */
interface ViewPlace {
  left: number;
  top: number;
  scale: number;
}

/** What the page has seen so far, to wait for what is sent next. */
interface Seen {
  mouseup: number;
  keyup: number;
}

// Counts, in the current frame, the releases the page sees; made once per document.
const COUNT_SEEN = `
  window.__displayInputSeen ??= (() => {
    const seen = { mouseup: 0, keyup: 0 };
    for (const type of Object.keys(seen)) addEventListener(type, () => seen[type]++, true);
    return seen;
  })();`;

// The current frame's offset in the top viewport, as far as same-origin parents let it be known.
const FRAME_OFFSET = `
  let frameLeft = 0, frameTop = 0;
  try {
    for (let view = window; view.frameElement; view = view.parent) {
      const box = view.frameElement.getBoundingClientRect();
      frameLeft += box.left + view.frameElement.clientLeft;
      frameTop += box.top + view.frameElement.clientTop;
    }
  } catch {}`;

class DisplayInput {
  private readonly held = new Map<string, { keys: Set<string>; buttons: Set<number> }>();
  private readonly pointer = new Map<string, { x: number; y: number }>();

  constructor(private readonly target: RelayTarget) {}

  /** Carries out a refused command; false when it is not one of input. */
  async perform(method: string, url: string, body: string): Promise<boolean> {
    const path = url.split('?')[0]!;
    let match: RegExpExecArray | null;
    if (method === 'POST' && (match = /^\/session\/([^/]+)\/element\/([^/]+)\/click$/.exec(path))) {
      await this.click(match[1]!, match[2]!);
    } else if (
      method === 'POST' &&
      (match = /^\/session\/([^/]+)\/element\/([^/]+)\/value$/.exec(path))
    ) {
      await this.sendKeys(match[1]!, match[2]!, String((JSON.parse(body) as Json).text ?? ''));
    } else if (method === 'POST' && (match = /^\/session\/([^/]+)\/actions$/.exec(path))) {
      await this.actions(match[1]!, (JSON.parse(body) as { actions: Source[] }).actions);
    } else if (method === 'DELETE' && (match = /^\/session\/([^/]+)\/actions$/.exec(path))) {
      await this.release(match[1]!);
    } else {
      return false;
    }
    return true;
  }

  private async script<T>(session: string, body: string, args: unknown[] = []): Promise<T> {
    const answer = await fetch(`${this.target.driver}/session/${session}/execute/sync`, {
      method: 'POST',
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: JSON.stringify({ script: body, args }),
    });
    const { value } = (await answer.json()) as { value: T & { error?: string; message?: string } };
    if (!answer.ok) throw new Error(`the page could not be read: ${value.error}: ${value.message}`);
    return value;
  }

  private async xdotool(args: string[]): Promise<string> {
    const { stdout } = await run('xdotool', args, { env: this.target.env });
    return stdout;
  }

  /** What an X tool prints about the display, or nothing where it fails (a window gone). */
  private x(tool: string, args: string[]): Promise<string> {
    return run(tool, args, { env: this.target.env }).then(
      ({ stdout }) => stdout,
      () => '',
    );
  }

  /** The program's largest shown X window, and where it lies on the screen. */
  private async programWindow(): Promise<{
    id: string;
    left: number;
    top: number;
    height: number;
  }> {
    const pid = this.target.programPid();
    if (pid === null) throw new Error('the program has not started');
    const [largest] = await findWindows(undefined, { pid, env: this.target.env });
    if (!largest) throw new Error(`no shown window of the program (process ${pid})`);
    const info = await this.x('xwininfo', ['-id', largest.id]);
    const number = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
    const [left, top] = ['Absolute upper-left X', 'Absolute upper-left Y'].map(number);
    if (!Number.isFinite(left) || !Number.isFinite(top))
      throw new Error(`the program's window ${largest.id} is gone`);
    return { id: largest.id, left: left!, top: top!, height: largest.height };
  }

  /**
   * Where the current frame's viewport lies on the screen: the view fills the window below its
   * menu bar, so its top is as far below the window's as the window is taller than the view.
   * Also starts counting what the page sees and returns the count so far.
   */
  private async place(session: string): Promise<{ place: ViewPlace; seen: Seen }> {
    const [page, shown] = await Promise.all([
      this.script<{
        height: number;
        frameLeft: number;
        frameTop: number;
        scale: number;
        seen: Seen;
      }>(
        session,
        `${COUNT_SEEN} ${FRAME_OFFSET}
         let height = innerHeight;
         try { height = window.top.innerHeight; } catch {}
         return { height, frameLeft, frameTop, scale: devicePixelRatio,
                  seen: { ...window.__displayInputSeen } };`,
      ),
      this.programWindow(),
    ]);
    const viewTop = shown.top + shown.height - page.height * page.scale;
    return {
      place: {
        left: shown.left + page.frameLeft * page.scale,
        top: viewTop + page.frameTop * page.scale,
        scale: page.scale,
      },
      seen: page.seen,
    };
  }

  private static onScreen(place: ViewPlace, x: number, y: number): string[] {
    return [
      String(Math.round(place.left + x * place.scale)),
      String(Math.round(place.top + y * place.scale)),
    ];
  }

  /** The centre of an element's box in its frame's viewport. */
  private async centre(session: string, element: string): Promise<{ x: number; y: number }> {
    return this.script(
      session,
      `const box = arguments[0].getBoundingClientRect();
       return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
      [{ [ELEMENT]: element }],
    );
  }

  /**
   * Waits until the page has seen `wanted` more releases than `before`; fails with what it saw
   * when it has not within SEEN_TIMEOUT_MS.
   */
  private async seen(session: string, before: Seen, wanted: Seen): Promise<void> {
    const deadline = Date.now() + SEEN_TIMEOUT_MS;
    let last = before;
    while (Date.now() < deadline) {
      const now = await this.script<Seen | null>(
        session,
        'return window.__displayInputSeen ?? null;',
      ).catch(() => null);
      // A new document, or none: what was sent has been taken in.
      if (now === null) return;
      last = now;
      if (
        now.mouseup - before.mouseup >= wanted.mouseup &&
        now.keyup - before.keyup >= wanted.keyup
      )
        return;
      await new Promise((done) => setTimeout(done, 25));
    }
    const got = `${last.mouseup - before.mouseup} button and ${last.keyup - before.keyup} key releases`;
    const sent = `${wanted.mouseup} and ${wanted.keyup}`;
    throw new Error(
      `the page did not see the input sent through the X server within ${SEEN_TIMEOUT_MS} ms: ` +
        `${got} of ${sent}`,
    );
  }

  /** Gives the program's window the keyboard, as a click on it would. */
  private async focusWindow(id: string): Promise<void> {
    const focused = await this.xdotool(['getwindowfocus']).catch(() => '');
    if (Number(focused.trim()) !== Number(id)) await this.xdotool(['windowfocus', '--sync', id]);
  }

  // The driver has scrolled the element into view and found it can take the click.
  private async click(session: string, element: string): Promise<void> {
    const { place, seen } = await this.place(session);
    const { x, y } = await this.centre(session, element);
    await this.xdotool(['mousemove', ...DisplayInput.onScreen(place, x, y), 'click', '1']);
    this.pointer.set(session, { x, y });
    await this.seen(session, seen, { mouseup: 1, keyup: 0 });
  }

  // The driver has focused the element; the keys go to whatever has the focus, as a user's do.
  private async sendKeys(session: string, element: string, text: string): Promise<void> {
    await this.script(
      session,
      `const element = arguments[0];
       if (document.activeElement !== element) element.focus();`,
      [{ [ELEMENT]: element }],
    );
    const [{ seen }, window] = await Promise.all([this.place(session), this.programWindow()]);
    const strokes = strokesForText(text);
    if (strokes.length === 0) return;
    await this.focusWindow(window.id);
    await this.xdotool(strokes.flatMap((stroke) => stroke.args));
    const releases = strokes.reduce((sum, stroke) => sum + stroke.releases, 0);
    await this.seen(session, seen, { mouseup: 0, keyup: releases });
  }

  private heldBy(session: string) {
    let held = this.held.get(session);
    if (!held) this.held.set(session, (held = { keys: new Set(), buttons: new Set() }));
    return held;
  }

  // WebDriver's actions, tick by tick: each source's n-th action belongs to tick n. A key that
  // follows a click waits until the page has seen the click, as a user's would: sent at once,
  // it reaches the page before the click has moved the focus.
  private async actions(session: string, sources: Source[]): Promise<void> {
    const { place, seen } = await this.place(session);
    const windowId = (await this.programWindow()).id;
    const held = this.heldBy(session);
    let commands: string[] = [];
    const sent: Seen = { mouseup: 0, keyup: 0 };
    let pointer = this.pointer.get(session) ?? { x: 0, y: 0 };
    let lastKind: 'key' | 'pointer' | undefined;
    const flush = async () => {
      if (commands.length === 0) return;
      await this.xdotool(commands);
      commands = [];
      await this.seen(session, seen, sent);
    };
    const ticks = Math.max(0, ...sources.map((source) => source.actions.length));
    for (let tick = 0; tick < ticks; tick++) {
      let pause = 0;
      for (const source of sources) {
        const action = source.actions[tick];
        if (!action) continue;
        if (action.type === 'pause') {
          pause = Math.max(pause, action.duration ?? 0);
        } else if (action.type === 'keyDown' || action.type === 'keyUp') {
          const symbol = keySymbol(action.value!);
          const down = action.type === 'keyDown';
          if (down === held.keys.has(symbol)) continue;
          if (lastKind !== 'key') {
            await flush();
            await this.focusWindow(windowId);
          }
          lastKind = 'key';
          commands.push(down ? 'keydown' : 'keyup', symbol);
          if (down) held.keys.add(symbol);
          else {
            held.keys.delete(symbol);
            sent.keyup++;
          }
        } else if (action.type === 'pointerMove') {
          let origin = { x: 0, y: 0 };
          if (action.origin === 'pointer') origin = pointer;
          else if (typeof action.origin === 'object' && action.origin)
            origin = await this.centre(session, String(action.origin[ELEMENT]));
          pointer = { x: origin.x + (action.x ?? 0), y: origin.y + (action.y ?? 0) };
          lastKind = 'pointer';
          commands.push('mousemove', ...DisplayInput.onScreen(place, pointer.x, pointer.y));
        } else if (action.type === 'pointerDown' || action.type === 'pointerUp') {
          const button = (action.button ?? 0) + 1;
          const down = action.type === 'pointerDown';
          if (down === held.buttons.has(button)) continue;
          lastKind = 'pointer';
          commands.push(down ? 'mousedown' : 'mouseup', String(button));
          if (down) held.buttons.add(button);
          else {
            held.buttons.delete(button);
            sent.mouseup++;
          }
        } else {
          throw new Error(`no display input for the action ${action.type}`);
        }
      }
      if (pause > 0) commands.push('sleep', String(pause / 1000));
    }
    this.pointer.set(session, pointer);
    await flush();
  }

  private async release(session: string): Promise<void> {
    const held = this.heldBy(session);
    const commands = [
      ...[...held.keys].reverse().flatMap((symbol) => ['keyup', symbol]),
      ...[...held.buttons].flatMap((button) => ['mouseup', String(button)]),
    ];
    held.keys.clear();
    held.buttons.clear();
    if (commands.length > 0) await this.xdotool(commands);
  }
}

/** One input source of WebDriver's actions. */
interface Source {
  type: 'key' | 'pointer' | 'none' | 'wheel';
  actions: Action[];
}

interface Action {
  type: string;
  duration?: number;
  value?: string;
  button?: number;
  x?: number;
  y?: number;
  origin?: 'viewport' | 'pointer' | Json;
}
