// Runs the page scripts the host generates inside a fresh JavaScript realm with a fake web view,
// and checks the page side of the call contract against the host's own message reader and
// reply writer (through bridge_script_tool, given as the first argument).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import vm from 'node:vm';

const tool = process.argv[2];
if (!tool) {
  throw new Error('usage: node bridge_scripts.test.mjs BRIDGE_SCRIPT_TOOL');
}

const runTool = (...args) => execFileSync(tool, args, { encoding: 'utf8' });

function fakeDocument() {
  const listeners = new Map();
  return {
    addEventListener(type, listener) {
      listeners.set(type, [...(listeners.get(type) ?? []), listener]);
    },
    fire(type, event) {
      for (const listener of listeners.get(type) ?? []) {
        listener(event);
      }
    },
  };
}

// A page with the host's scripts installed, the first of which takes the web view's message
// handler `ipc`. `before` runs ahead of them, like a page that somehow defined things first.
function loadPage({
  key = 'run-key',
  windowLabel = 'main',
  webviewLabel = 'main',
  services = [],
  before = '',
} = {}) {
  const scripts = JSON.parse(runTool('scripts', key, windowLabel, webviewLabel, ...services));
  const posted = [];
  const document = fakeDocument();
  const context = vm.createContext({ crypto: globalThis.crypto, document });
  const run = (code) => vm.runInContext(code, context);
  run('var window = globalThis;');
  context.webkit = { messageHandlers: { ipc: { postMessage: (text) => posted.push(text) } } };
  run(before);
  for (const script of scripts) {
    run(script);
  }
  const bridge = run('window.__HOST_INTERNALS__');
  return { scripts, posted, document, run, bridge };
}

// Values from the page's realm, compared as plain data.
const plain = (value) => JSON.parse(JSON.stringify(value));

const lastCall = (posted) => JSON.parse(posted.at(-1));

// Errors thrown in the page's realm have that realm's constructors.
const typeError = (error) => error.name === 'TypeError';

test('the bridge offers invoke, the path constants and the window metadata', () => {
  const { run, bridge } = loadPage();
  assert.equal(run('isHostApp'), true);
  assert.equal(typeof bridge.invoke, 'function');
  assert.deepEqual(plain(bridge.plugins.path), { sep: '/', delimiter: ':' });
  assert.equal(bridge.metadata.currentWindow.label, 'main');
  assert.equal(bridge.metadata.currentWebview.label, 'main');
  assert.equal(bridge.callPattern.pattern, 'plain');
  assert.ok(Object.isFrozen(bridge.callPattern));
});

test('the bridge and its members cannot be replaced by the page', () => {
  const { run, bridge } = loadPage();
  const members = ['invoke', 'ipc', 'postMessage', 'metadata', 'runCallback', 'callPattern'];
  for (const member of members) {
    assert.throws(
      () => run(`'use strict'; window.__HOST_INTERNALS__.${member} = null;`),
      typeError,
      member,
    );
    assert.notEqual(bridge[member], null, member);
  }
  assert.throws(() => run(`'use strict'; window.__HOST_INTERNALS__ = {};`), typeError);
  assert.throws(() => run(`'use strict'; window.isHostApp = false;`), typeError);
  assert.throws(() => run(`'use strict'; window.__HOST_INTERNALS__.plugins.path = {};`), typeError);
});

test('invoke posts the call with the run key, and the reply script resolves it', async () => {
  const { posted, bridge, run } = loadPage({ key: 'k3y-of-this-run' });
  const promise = bridge.invoke('plugin:shell|open', {
    path: 'https://example.com/',
    with: undefined,
  });

  assert.equal(posted.length, 1);
  const message = lastCall(posted);
  assert.equal(message.cmd, 'plugin:shell|open');
  assert.deepEqual(message.payload, { path: 'https://example.com/' });
  assert.equal(message.__invokeKey, 'k3y-of-this-run');
  assert.notEqual(message.callback, message.error);

  const received = JSON.parse(runTool('parse', posted[0]));
  assert.deepEqual(received, {
    command: 'plugin:shell|open',
    callback: message.callback,
    error: message.error,
    payload: { path: 'https://example.com/' },
    invoke_key: 'k3y-of-this-run',
  });

  run(runTool('reply', posted[0], 'ok', '{"opened":[1,"two"]}'));
  assert.deepEqual(plain(await promise), { opened: [1, 'two'] });
});

test('an error reply rejects the promise with the error text', async () => {
  const { posted, bridge, run } = loadPage();
  const promise = bridge.invoke('plugin:window|close');
  assert.deepEqual(lastCall(posted).payload, {});
  run(runTool('reply', posted[0], 'error', '"Command plugin:window|close not allowed by ACL"'));
  await assert.rejects(
    promise,
    (reason) => reason === 'Command plugin:window|close not allowed by ACL',
  );
});

test('the page cannot redirect the message channel once the scripts have run', () => {
  const { posted, run, bridge } = loadPage();
  const attempts = {
    'replace the handler': `window.webkit.messageHandlers.ipc = { postMessage: (text) => stolen.push(text) };`,
    'replace the handlers': `window.webkit.messageHandlers = { ipc: { postMessage: (text) => stolen.push(text) } };`,
    'replace the engine object': `window.webkit = { messageHandlers: { ipc: { postMessage: (text) => stolen.push(text) } } };`,
  };
  run('var stolen = [];');
  for (const [name, attempt] of Object.entries(attempts)) {
    run(attempt);
    bridge.invoke('plugin:app|version', { attempt: name });
    assert.equal(lastCall(posted).payload.attempt, name, name);
  }
  assert.deepEqual(plain(run('stolen')), []);

  assert.throws(() => run(`'use strict'; window.ipc = { postMessage() {} };`), typeError);
  assert.throws(() => run(`'use strict'; window.ipc.postMessage = () => {};`), typeError);
  assert.throws(
    () => run(`Object.defineProperty(window, 'ipc', { value: { postMessage() {} } });`),
    typeError,
  );
  const channel = run('window.ipc');
  run('delete window.ipc;');
  assert.equal(run('window.ipc'), channel);
  run('window.ipc.postMessage("direct")');
  assert.equal(posted.at(-1), 'direct');
});

test('one-shot callbacks run once, lasting ones until they are removed', () => {
  const { bridge } = loadPage();
  const seen = [];
  const once = bridge.registerCallback((data) => seen.push(`once ${data}`), true);
  const lasting = bridge.registerCallback((data) => seen.push(`lasting ${data}`), false);
  assert.notEqual(once, lasting);
  for (const data of [1, 2]) {
    bridge.runCallback(once, data);
    bridge.runCallback(lasting, data);
  }
  bridge.unregisterCallback(lasting);
  bridge.runCallback(lasting, 3);
  assert.deepEqual(seen, ['once 1', 'lasting 1', 'lasting 2']);
});

test('running an unknown callback id does nothing', () => {
  const { run } = loadPage();
  assert.doesNotThrow(() => run('window.__HOST_INTERNALS__.runCallback(12345, "x")'));
});

test('a second run of the bridge script keeps the bridge that exists', () => {
  const { scripts, run, bridge } = loadPage();
  run(scripts[1]);
  assert.equal(run('window.__HOST_INTERNALS__'), bridge);
  assert.equal(typeof run('window.__HOST_INTERNALS__.invoke'), 'function');
  assert.equal(run('isHostApp'), true);
});

test('a bridge that exists before the scripts run is kept and extended', () => {
  const { bridge } = loadPage({
    before: 'window.__HOST_INTERNALS__ = { plugins: {}, earlier: 1 };',
  });
  assert.equal(bridge.earlier, 1);
  assert.equal(typeof bridge.invoke, 'function');
});

test('print asks the host for plugin:webview|print', () => {
  const { posted, run } = loadPage();
  run('print()');
  assert.equal(lastCall(posted).cmd, 'plugin:webview|print');
});

test('hostile key and labels arrive unchanged and cannot break out of the scripts', () => {
  const hostile = '"</script><script>alert(1)//\u2028\u2029\'`${x}\\';
  const { scripts, posted, bridge } = loadPage({
    key: hostile,
    windowLabel: `w${hostile}`,
    webviewLabel: `v${hostile}`,
  });
  for (const script of scripts.slice(0, 5)) {
    assert.ok(!script.includes('</'), script);
    assert.ok(!/[\u2028\u2029]/.test(script), script);
  }
  assert.equal(bridge.metadata.currentWindow.label, `w${hostile}`);
  assert.equal(bridge.metadata.currentWebview.label, `v${hostile}`);
  bridge.invoke('plugin:app|version');
  assert.equal(lastCall(posted).__invokeKey, hostile);
  assert.equal(JSON.parse(runTool('parse', posted[0])).invoke_key, hostile);
});

test('service scripts run wrapped, in order, before the shell services', () => {
  const { run } = loadPage({
    services: [
      'var first = 1; window.order = ["first", "path" in window.__HOST_INTERNALS__.plugins];',
      '',
      'var second = 2; window.order.push("second");',
    ],
  });
  assert.deepEqual(plain(run('window.order')), ['first', false, 'second']);
  assert.equal(run('typeof first'), 'undefined');
  assert.equal(run('typeof second'), 'undefined');
});

test('the asset helper builds an address from a scheme and an encoded path', () => {
  const { bridge } = loadPage();
  assert.equal(
    bridge.toAssetUrl('/photos/a b#c.png'),
    'asset://localhost/%2Fphotos%2Fa%20b%23c.png',
  );
  assert.equal(bridge.toAssetUrl('x', 'media'), 'media://localhost/x');
});

test('the event helpers dispatch to registered listeners until one is removed', () => {
  const { run, bridge } = loadPage();
  const names = run('Object.getOwnPropertyNames(window)');
  const listenersName = names.find((name) => name.startsWith('__HOST_LISTENERS_'));
  const dispatchName = names.find((name) => name.startsWith('__HOST_DISPATCH_'));
  assert.ok(listenersName && dispatchName);

  const seen = [];
  const handlerId = bridge.registerCallback((event) => seen.push(event.payload), false);
  run(
    `window[${JSON.stringify(listenersName)}].ready = [{ eventId: 7, handlerId: ${handlerId} }];`,
  );
  run(`window[${JSON.stringify(dispatchName)}]({ event: 'ready', payload: 'one' })`);
  run(`window.__HOST_EVENTS__.unregisterListener('ready', 7)`);
  run(`window[${JSON.stringify(dispatchName)}]({ event: 'ready', payload: 'two' })`);
  assert.deepEqual(seen, ['one']);
});

test('presses on a drag region move or maximize the window', () => {
  const region = (value) => ({
    getAttribute: (name) => (name === 'data-host-drag-region' ? value : null),
  });
  const at = (target, button, detail, x = 5) => ({
    target,
    button,
    detail,
    clientX: x,
    clientY: 5,
    preventDefault() {},
  });
  const cases = [
    {
      name: 'primary press',
      events: [['mousedown', at(region(''), 0, 1)]],
      sent: ['start_dragging'],
    },
    {
      name: 'attribute "true"',
      events: [['mousedown', at(region('true'), 0, 1)]],
      sent: ['start_dragging'],
    },
    { name: 'attribute "false"', events: [['mousedown', at(region('false'), 0, 1)]], sent: [] },
    { name: 'no attribute', events: [['mousedown', at(region(null), 0, 1)]], sent: [] },
    { name: 'secondary button', events: [['mousedown', at(region(''), 2, 1)]], sent: [] },
    {
      name: 'double press released in place',
      events: [
        ['mousedown', at(region(''), 0, 2)],
        ['mouseup', at(region(''), 0, 2)],
      ],
      sent: ['internal_toggle_maximize'],
    },
    {
      name: 'double press released elsewhere',
      events: [
        ['mousedown', at(region(''), 0, 2)],
        ['mouseup', at(region(''), 0, 2, 40)],
      ],
      sent: [],
    },
  ];
  for (const { name, events, sent } of cases) {
    const { posted, document } = loadPage();
    for (const [type, event] of events) {
      document.fire(type, event);
    }
    const commands = posted.map((text) => JSON.parse(text).cmd);
    assert.deepEqual(
      commands,
      sent.map((command) => `plugin:window|${command}`),
      name,
    );
  }
});
