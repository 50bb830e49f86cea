// WebKit for the browser tests: Debian's WebKitWebDriver driving its MiniBrowser on a virtual
// display of its own (Xvfb; WebKitGTK has no headless mode), in a D-Bus session of its own, over
// the W3C WebDriver protocol, of which these few calls are all the tests need.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import { isRoot } from './browser.mjs';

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
  constructor(base) { this.base = base; }

  async call(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    return value;
  }

  goto(url) { return this.call('POST', '/url', { url }); }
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
    if (selector === null) return this.call('POST', '/frame', { id: null });
    const element = await this.call('POST', '/element', { using: 'css selector', value: selector });
    return this.call('POST', '/frame', { id: element });
  }
}

// Resolves to { session, close }.
export async function launchWebKit() {
  const { display, xvfb } = await virtualDisplay();
  const port = await freePort();
  const env = { ...process.env, DISPLAY: display };
  if (isRoot) env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = '1';  // bubblewrap does not run as root
  // A process group of its own, which ends whole: dbus-run-session, when it is ended, leaves its
  // bus and the driver running (and the bus the accessibility bus that it started for the browser).
  const driver = spawn('dbus-run-session', ['--', 'WebKitWebDriver', `--port=${port}`], { env, stdio: 'ignore', detached: true });
  const endDriver = () => {
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      // the group has ended already
    }
  };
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
    endDriver();
    xvfb.kill();
  };
  process.on('exit', () => {
    endDriver();
    xvfb.kill();
  });
  return { session, close };
}
