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

// The site folder: the first argument, PALLEROKAMU_WEB_SITE, or the web build of ./test.
export function siteFolder() {
  return process.env.PALLEROKAMU_WEB_SITE || path.join(repository, 'build/web/web/site');
}

// Serves the site on a free port; resolves to { url, close }.
export async function serve(folder = siteFolder()) {
  const server = spawn('python3', [path.join(repository, 'web/serve.py'), folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  const close = () => server.kill();
  process.on('exit', close);  // a run that fails early leaves no server behind
  const [line] = await once(createInterface({ input: server.stdout }), 'line');
  return { url: line.trim(), close };
}

export async function launch() {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: process.env.PALLEROKAMU_CHROMIUM || '/usr/bin/chromium',
    args: root ? ['--no-sandbox', ...CHROMIUM_FLAGS] : CHROMIUM_FLAGS,
  });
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
