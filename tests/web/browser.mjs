// Headless Debian Chromium through playwright-core, and the page served from the built site
// folder, for the browser tests and the figures.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repository = path.resolve(here, '../..');
export const CHROMIUM_FLAGS = [
  '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync',
];

// At 12:00:00.00 every draw that follows a reseed is 0: each drift is +10 kg, no meal is spoiled,
// and meals 1 to 4 raise thirst by their smaller step. The page holds the time of day there.
export const HELD_TIME = '12:00:00.00';

// The keys of a whole game at the held time, typed ahead: the title's key (Enter, which also ends
// the splash's line), the start-up's key, then each meal's choice and the key that closes its
// screen. Three meats and a beer bring 20 kg to 174; four spaghettis with their drifts to 210, and
// the fourth meal without meat kills the creature.
export const GAME_KEYS = ['Enter', 'x', ...'3x3x3x5x2x2x2x2x', 'x'];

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

function chromiumOptions() {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return {
    executablePath: process.env.PALLEROKAMU_CHROMIUM || '/usr/bin/chromium',
    args: root ? ['--no-sandbox', ...CHROMIUM_FLAGS] : CHROMIUM_FLAGS,
  };
}

export async function launch() {
  return chromium.launch(chromiumOptions());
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

// Waits until the screen holds `text` (a string or a RegExp) and returns the rows.
export async function waitForScreen(page, text, timeout = 30000) {
  await page.waitForFunction(
    ([source, flags, plain]) => {
      const shown = window.pallerokamu?.rows ?? '';
      return plain !== null ? shown.includes(plain) : new RegExp(source, flags).test(shown);
    },
    text instanceof RegExp ? [text.source, text.flags, null] : ['', '', text],
    { timeout, polling: 'raf' },
  );
  return screenRows(page);
}
