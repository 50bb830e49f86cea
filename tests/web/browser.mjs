// Headless Debian Chromium through playwright-core (and puppeteer-core, for tabs that hide each
// other), and the page served from the built site folder, for the browser tests and the figures.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repository = path.resolve(here, '../..');
const CHROMIUM_FLAGS = [
  '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync',
];
// Flags of Playwright's own launch that would hide what players meet: timers in the background
// not slowed, hidden windows not hidden.
export const HIDING_FLAGS = [
  '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows', '--disable-renderer-backgrounding',
];
// Playwright also turns off some features, third-party storage partitioning among them; its list is
// given again without that one (the last --disable-features is the one that counts).
const PLAYWRIGHT_DISABLED_FEATURES = [
  'AvoidUnnecessaryBeforeUnloadCheckSync', 'BoundaryEventDispatchTracksNodeRemoval', 'DestroyProfileOnBrowserClose',
  'DialMediaRouteProvider', 'GlobalMediaControls', 'HttpsUpgrades', 'LensOverlay', 'MediaRouter', 'PaintHolding',
  'Translate', 'AutoDeElevate', 'RenderDocument', 'OptimizationHints',
];

// At 12:00:00.00 every draw that follows a reseed is 0: each drift is +10 kg, no meal is spoiled,
// and meals 1 to 4 raise thirst by their smaller step. The page holds the time of day there.
export const HELD_TIME = '12:00:00.00';

// The keys of a whole game at the held time, typed ahead: the title's key (Enter, which also ends
// the splash's line), the start-up's key, then each meal's choice and the key that closes its
// screen. Three meats and a beer bring 20 kg to 174; four spaghettis with their drifts to 210, and
// the fourth meal without meat kills the creature.
export const GAME_KEYS = ['Enter', 'x', ...'3x3x3x5x2x2x2x2x', 'x'];

// Keys typed ahead, as a player who types fast gives them: every one is waiting before the game
// looks again. A driver passes keys on one at a time, and on a loaded machine a turn of the game
// may end between two of them; each turn moves the weight by a drift, and the game would differ.
// Into the page or the frame given (the keys of a page, of a driver and of the phone's keypad are
// each tested with keys of their own).
export function typeAhead(target, keys) {
  return target.evaluate((names) => {
    for (const name of names) {
      const key = name === 'Space' ? ' ' : name;
      window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    }
  }, keys);
}

export async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// The site folder: the first argument, PALLEROKAMU_WEB_SITE, or the web build of ./test.
export function siteFolder() {
  return process.env.PALLEROKAMU_WEB_SITE || path.join(repository, 'build/web/web/site');
}

// Serves the site on a free port, or the port given; resolves to { url, close }, and close
// resolves when the server has gone.
export async function serve(folder = siteFolder(), port = 0) {
  const server = spawn('python3', [path.join(repository, 'web/serve.py'), folder, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  const gone = once(server, 'exit');
  const close = () => {
    server.kill();
    return gone;
  };
  process.on('exit', close);  // a run that fails early leaves no server behind
  const [line] = await once(createInterface({ input: server.stdout }), 'line');
  return { url: line.trim(), close };
}

export const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
export const CHROMIUM = process.env.PALLEROKAMU_CHROMIUM || '/usr/bin/chromium';

// The arguments of every Chromium of the tests and figures, whichever library starts it. Without
// Chromium's sandbox, as Playwright starts it by default: the tests show it only the site served
// here, and as root, or as an ordinary user in a root without user namespaces (a chroot, many
// containers), it has no sandbox that it could start.
export const CHROMIUM_ARGS = ['--no-sandbox', ...CHROMIUM_FLAGS, `--disable-features=${PLAYWRIGHT_DISABLED_FEATURES.join(',')}`];

function chromiumOptions() {
  return { executablePath: CHROMIUM, args: CHROMIUM_ARGS, ignoreDefaultArgs: HIDING_FLAGS };
}

export async function launch() {
  return chromium.launch(chromiumOptions());
}

// Chromium through puppeteer-core, whose tabs of one window hide each other as players' do.
export async function launchTabbed() {
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, ignoreDefaultArgs: HIDING_FLAGS, args: CHROMIUM_ARGS });
}

// A browser with a profile of its own in `folder`, as a player's is: not incognito, so it may
// install the page as an app.
export async function launchWithProfile(folder) {
  return chromium.launchPersistentContext(folder, chromiumOptions());
}

// The 25 rows of the game's screen, every glyph, as the page keeps them for a look.
export async function screenRows(page) {
  return (await page.evaluate(() => window.pallerokamu.rows)).split('\n').map((row) => row.trimEnd());
}

// Waits until the screen holds `text` (a string or a RegExp) and returns the rows of that very
// look: a screen that moves on by itself may have moved on by the next.
export async function waitForScreen(page, text, timeout = 30000) {
  const found = await page.waitForFunction(
    ([source, flags, plain]) => {
      const shown = window.pallerokamu?.rows ?? '';
      return (plain !== null ? shown.includes(plain) : new RegExp(source, flags).test(shown)) && shown;
    },
    text instanceof RegExp ? [text.source, text.flags, null] : ['', '', text],
    { timeout, polling: 'raf' },
  );
  return (await found.jsonValue()).split('\n').map((row) => row.trimEnd());
}

// The stored high-score file's bytes, as the page keeps it in the browser (a page or a frame).
export function storedScores(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('pallerokamu', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('files').objectStore('files').get('enkka.dat');
      get.onsuccess = () => {
        resolve([...new Uint8Array(get.result ?? [])]);
        open.result.close();
      };
    };
  }));
}
