// WebKit for the browser tests: Debian's WebKitWebDriver driving its MiniBrowser on a virtual
// display of its own (Xvfb; WebKitGTK has no headless mode), in a D-Bus session of its own, over
// the W3C WebDriver protocol, of which these few calls are all the tests need; and its one window
// as tab.mjs drives it.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import { isRoot } from './browser.mjs';
import { isReady, makeTab } from './tab.mjs';

const MINIBROWSER = process.env.PALLEROKAMU_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
export const KEYS = { Enter: '\uE007', Backspace: '\uE003' };

async function freePort() {
  const probe = createServer().listen(0, '127.0.0.1');
  await once(probe, 'listening');
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// A display of its own: Xvfb writes the number it took.
async function virtualDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const [line] = await once(createInterface({ input: xvfb.stdio[3] }), 'line');
  return { display: `:${line.trim()}`, xvfb };
}

class Session {
  constructor(base) {
    this.base = base;
    this.frame = null;  // where the calls go: the selector of the frame entered, or null for the page
  }

  async call(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    return value;
  }

  goto(url) {
    this.frame = null;  // a page loaded is where the calls go next
    return this.call('POST', '/url', { url });
  }
  refresh() { return this.call('POST', '/refresh', {}); }

  // A function of the page, with its arguments, and its result.
  evaluate(fn, ...args) { return this.call('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args }); }

  async waitFor(fn, args = [], timeout = 30000) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // Each character or key of `keys` pressed and let go, in turn.
  press(keys) {
    const actions = [...keys].flatMap((key) => [{ type: 'keyDown', value: KEYS[key] ?? key }, { type: 'keyUp', value: KEYS[key] ?? key }]);
    return this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  rows() { return this.evaluate(() => window.pallerokamu?.rows ?? ''); }

  // A click of the mouse at a point of the window.
  click(x, y) {
    return this.call('POST', '/actions', {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      }],
    });
  }

  // The calls from now on go to the page's first frame, or (null) to the page again.
  async enterFrame(selector) {
    this.frame = selector;
    if (selector === null) return this.call('POST', '/frame', { id: null });
    const element = await this.call('POST', '/element', { using: 'css selector', value: selector });
    return this.call('POST', '/frame', { id: element });
  }
}

// Resolves to { session, close }; a start that fails ends what it started.
export async function launchWebKit() {
  const { display, xvfb } = await virtualDisplay();
  const port = await freePort();
  const env = { ...process.env, DISPLAY: display };
  if (isRoot) env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = '1';  // bubblewrap does not run as root
  // A process group of its own, which ends whole: dbus-run-session, when it is ended, leaves its
  // bus and the driver running (and the bus the accessibility bus that it started for the browser).
  const driver = spawn('dbus-run-session', ['--', 'WebKitWebDriver', `--port=${port}`], { env, stdio: 'ignore', detached: true });
  const end = () => {
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      // the group has ended already
    }
    xvfb.kill();
  };
  process.on('exit', end);
  try {
    const base = `http://127.0.0.1:${port}`;
    for (let attempt = 0; ; attempt++) {
      const ready = await fetch(`${base}/status`).then((r) => r.ok, () => false);
      if (ready) break;
      if (attempt > 100) throw new Error('WebKitWebDriver did not start');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const created = await new Session(base).call('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
    });
    const session = new Session(`${base}/session/${created.sessionId}`);
    const close = async () => {
      await session.call('DELETE', '').catch(() => {});
      end();
    };
    return { session, close };
  } catch (error) {
    end();
    throw error;
  }
}

// The tab of the window's page, or of its frame `frame` (a selector), which each call enters first
// when the last one went elsewhere.
function tabOf(session, frame = null) {
  const inPlace = (call) => async (...args) => {
    if (session.frame !== frame) await session.enterFrame(frame);
    return call(...args);
  };
  return makeTab({
    evaluate: inPlace((fn, ...args) => session.evaluate(fn, ...args)),
    waitFor: inPlace((fn, ...args) => session.waitFor(fn, args)),
    press: inPlace((keys) => session.press(keys)),
    click: inPlace((x, y) => session.click(x, y)),
    reload: inPlace(() => session.refresh()),
  });
}

// The window at `url`, once its page is ready, with the site's storage as new: the one window
// keeps one storage for every tab (where another engine gives each tab a context of its own), and
// a replay shows the list it finds. It is cleared from a page of the site that is not the game's,
// which also makes `url` load anew where it differs from the last one only in its fragment. The
// window stays, for the next tab.
export async function openPage(session, url) {
  await session.goto(new URL('/not-the-game', url).href);
  await session.evaluate(() => new Promise((resolve, reject) => {
    const deleting = indexedDB.deleteDatabase('pallerokamu');
    deleting.onsuccess = resolve;
    deleting.onerror = () => reject(deleting.error);
  }));
  await session.goto(url);
  const tab = { ...tabOf(session), close: async () => {} };
  await tab.until(isReady);
  return tab;
}

// A portal's page at `url` and the game's frame in it: { portal, game, close }, as soon as the
// page is there.
export async function openFramed(session, url) {
  await session.goto(url);
  return { portal: tabOf(session), game: tabOf(session, 'iframe'), close: async () => {} };
}
