// Firefox for the browser tests: Debian's Firefox ESR driven by puppeteer-core over WebDriver BiDi,
// with Firefox's own storage partitioning (puppeteer's prefs turn it off), and its tabs as
// tab.mjs drives them, each in a browser context of its own.
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';
import { isReady, makeTab } from './tab.mjs';

export function launchFirefox() {
  return puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.PALLEROKAMU_FIREFOX || '/usr/bin/firefox-esr',
    // Puppeteer's cookieBehavior0 gives frames of other sites the storage of their own site.
    extraPrefsFirefox: { 'browser.contentblocking.features.standard': '-tp,tpPrivate,cookieBehavior5,-cryptoTP,-fp', 'network.cookie.cookieBehavior': 5 },
  });
}

// Whether the page's audio context ever ran, as the page sees it, kept as window.audioRan.
async function keepAudioContext(page) {
  await page.evaluateOnNewDocument(() => {
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(...rest) {
        super(...rest);
        window.audioRan = this.state === 'running';
        this.addEventListener('statechange', () => { window.audioRan ||= this.state === 'running'; });
      }
    };
  });
}

// The tab of `target`, the page or a frame of it; the keys and the mouse are the page's. The page
// is asked every 100 ms, not at its animation frames, which a loaded machine may hold.
function tabOf(page, target = page) {
  return makeTab({
    evaluate: (fn, ...args) => target.evaluate(fn, ...args),
    waitFor: async (fn, ...args) => (await target.waitForFunction(fn, { timeout: 30000, polling: 100 }, ...args)).jsonValue(),
    // A character is typed, as one that no US keyboard has could not be pressed by its name.
    press: async (keys) => {
      for (const key of keys) await (key.length > 1 ? page.keyboard.press(key) : page.keyboard.type(key));
    },
    click: (x, y) => page.mouse.click(x, y),
    reload: () => page.reload(),
  });
}

async function newPage(browser, url, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await keepAudioContext(page);
  await page.setViewport(viewport);
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(url);
  return { page, close: () => context.close() };
}

// A tab at `url`, once its page is ready.
export async function openPage(browser, url) {
  const { page, close } = await newPage(browser, url, { width: 1024, height: 768 });
  const tab = { ...tabOf(page), close };
  await tab.until(isReady);
  return tab;
}

// A portal's page at `url` and the game's frame in it: { portal, game, close }, as soon as the
// frame is there.
export async function openFramed(browser, url) {
  const { page, close } = await newPage(browser, url, { width: 1024, height: 700 });
  const frame = page.frames().find((f) => f !== page.mainFrame());
  return { portal: tabOf(page), game: tabOf(page, frame), close };
}
