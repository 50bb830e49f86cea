// A tab in the background, in Chromium as players have it (puppeteer-core, whose tabs of one
// window hide each other, launched without the flags that keep background timers fast): the game
// that waits for a key runs nothing of its own while hidden, and goes on when it is in front again.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import { CHROMIUM, CHROMIUM_ARGS, HELD_TIME, HIDING_FLAGS, serve } from './browser.mjs';

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, ignoreDefaultArgs: HIDING_FLAGS, args: CHROMIUM_ARGS,
  });
});
after(async () => {
  await browser?.close();
  server?.close();
});

const rows = (page) => page.evaluate(() => window.pallerokamu?.rows ?? '');
const timerRuns = (page) => page.evaluate(() => window.timerRuns);

test('a tab in the background: no timer of the page runs while the game waits for a key; in front again it goes on', async () => {
  const game = await browser.newPage();
  // Every timer callback of the page, counted as it runs.
  await game.evaluateOnNewDocument(() => {
    window.timerRuns = 0;
    window.hiddenRuns = [];
    const setTimeout = window.setTimeout;
    window.setTimeout = (callback, ...rest) => setTimeout(() => {
      window.timerRuns++;
      if (document.hidden) window.hiddenRuns.push(`${String(callback).slice(0, 60)} after ${rest[0]} ms`);
      callback();
    }, ...rest);
  });
  await game.goto(`${server.url}index.html?speed=50&time=${HELD_TIME}`);
  await game.waitForFunction(() => document.body.dataset.state === 'ready');
  // The title's tune plays until a key; the splash then waits for the start-up's key alone.
  await game.keyboard.press('Space');
  await game.keyboard.press('Enter');
  await game.waitForFunction(() => (window.pallerokamu?.rows ?? '').includes('RESTARTTED'), { timeout: 20000 });
  await new Promise((resolve) => setTimeout(resolve, 1500));  // the splash and the text mirror done

  const other = await browser.newPage();
  await other.bringToFront();
  await game.waitForFunction(() => document.visibilityState === 'hidden');
  const hidden = await timerRuns(game);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  assert.equal(await timerRuns(game), hidden, JSON.stringify(await game.evaluate(() => window.hiddenRuns)));
  assert.match(await rows(game), /RESTARTTED/);

  await game.bringToFront();
  await game.waitForFunction(() => document.visibilityState === 'visible');
  await game.keyboard.press('x');
  await game.waitForFunction(() => (window.pallerokamu?.rows ?? '').includes('█ 00 █'), { timeout: 20000 });
  await other.close();
  await game.close();
});
